#pragma once

// The harness's end of an agent (agent_protocol.h): the two FIFOs, the
// command frames, and the answers read with a deadline.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "emulator_error.h"

namespace morvel::emulators {

struct SyncAnswer {
  int cursorRow = 0;
  int cursorColumn = 0;
  int visible = -1;  // 1, 0, or -1 when the sync did not ask
};

class AgentLink {
 public:
  // Makes the FIFOs; the agent is started by the caller with Command().
  AgentLink();
  ~AgentLink();
  AgentLink(const AgentLink&) = delete;
  AgentLink& operator=(const AgentLink&) = delete;

  // The agent's command line.
  std::vector<std::string> Command() const;
  // Waits for the agent's "ready"; returns its window id (xterm's, or 0).
  unsigned long AwaitReady(Deadline deadline, std::string_view emulator);

  void Write(std::string_view bytes, Deadline deadline);
  SyncAnswer Sync(char how, Deadline deadline);
  // The same, reading whatever comes on `other` into `into` meanwhile: the
  // terminal may not answer before what it writes there has been read.
  SyncAnswer Sync(char how, Deadline deadline, int other, std::string& into);
  // With `nudge`, called whenever the size has not come for a while: a
  // terminal still starting up may miss the resize that was meant for it.
  void AwaitSize(int rows, int columns, Deadline deadline,
                 const std::function<void()>& nudge = nullptr);
  // For an agent that holds the terminal itself (kResize): the new size,
  // once the terminal has it.
  void Resize(int rows, int columns, Deadline deadline);
  // The next answer line, for answers beyond the sync line (a screen).
  std::string NextLine(Deadline deadline, std::string_view waitingFor) {
    return ReadLine(deadline, waitingFor);
  }
  // Tells the agent to end, if it still listens.
  void Quit();
  // Called now and then while an answer is awaited; may throw to give up
  // on a terminal that is known never to answer.
  void WhileWaiting(std::function<void()> check) { check_ = std::move(check); }

 private:
  void Send(std::string_view frame, Deadline deadline);
  std::string ReadLine(Deadline deadline, std::string_view waitingFor, int other = -1,
                       std::string* into = nullptr);

  std::string commandsPath_;
  std::string answersPath_;
  int commands_ = -1;  // read-write until the agent has opened it, then write-only
  int answers_ = -1;
  std::string emulator_;
  std::string buffer_;
  std::function<void()> check_;
};

}  // namespace morvel::emulators
