#pragma once

// A certificate authority made for one test run with openssl(1), and the
// certificates it signs for the loopback server: one for 127.0.0.1, and one
// for another name, which a client that checks the name must refuse.

#include <string>

#include "loopback_server.h"

namespace morvel::history::testing {

struct TestAuthority {
  std::string certificate;  // the authority's own, for a client to trust
  TlsIdentity loopback;     // for the address 127.0.0.1
  TlsIdentity elsewhere;    // for the name elsewhere.invalid alone
};

// Makes the keys and certificates in `folder`; throws std::runtime_error
// when openssl fails.
TestAuthority MakeTestAuthority(const std::string& folder);

}  // namespace morvel::history::testing
