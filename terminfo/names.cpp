/*
 * Turns a capability name into its kind and its index in the compiled format, by binary search in
 * a constant table. FindStandardCapability pads the name to the width of a row's name and compares
 * whole fields, so the search works only while the rows are sorted by byte and the unused end of
 * each name is NUL. CompiledEntry uses the kind to choose among its sections and the index to find
 * the value there. The count and StandardCapabilityName let a caller walk the same table by
 * position, which is a different number from a capability's index. Nothing here changes after
 * start or allocates memory.
 */
#include "terminfo/names.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace morvel::terminfo {
namespace {

// Fixed-width names, so that the table holds no pointers the program would
// have to relocate at start. Sorted by byte, for the binary search.
struct Row {
  // Eight characters and the closing NUL. A shorter literal leaves the rest of the array zero, and
  // the search depends on that, since it compares all nine bytes: "am" is two letters and seven
  // NULs. A literal of nine characters does not compile, so a longer name needs a wider array; the
  // key in FindStandardCapability takes its size from here and grows along with it.
  char name[9];  // the longest has eight characters
  Kind kind;
  std::uint16_t index;

  // The length is found anew at each call, up to the first NUL and never past the array. The view
  // points into the row itself, so it lasts as long as the row; for the rows of kRows that is the
  // whole run of the program. The search does not come through here, as it compares the padded
  // arrays.
  std::string_view Name() const { return {name, strnlen(name, sizeof name)}; }
};

// The order is that of the bytes, not of the indexes or of numbers in the names: capitals come
// before small letters ("kUND" before "ka1") and digits compare one by one ("kf10" and "kf19"
// before "kf2"). A row out of place can make the search miss it or others. Each kind counts its
// indexes from 0, so "bw", "cols" and "cbt" all have index 0, as a flag, a number and a string.
// The index is the value's place in its section of a compiled entry: "colors" is number 13, which
// is 26 bytes into the section when numbers take two bytes. A wrong index would quietly read
// another capability's value.
constexpr Row kRows[] = {
    {"OTG1", Kind::String, 402},   {"OTG2", Kind::String, 400},  {"OTG3", Kind::String, 401},
    {"OTG4", Kind::String, 403},   {"OTGC", Kind::String, 410},  {"OTGD", Kind::String, 407},
    {"OTGH", Kind::String, 408},   {"OTGL", Kind::String, 405},  {"OTGR", Kind::String, 404},
    {"OTGU", Kind::String, 406},   {"OTGV", Kind::String, 409},  {"OTMT", Kind::Flag, 40},
    {"OTNL", Kind::Flag, 41},      {"OTbc", Kind::String, 397},  {"OTbs", Kind::Flag, 37},
    {"OTdB", Kind::Number, 36},    {"OTdC", Kind::Number, 34},   {"OTdN", Kind::Number, 35},
    {"OTdT", Kind::Number, 37},    {"OTi2", Kind::String, 394},  {"OTkn", Kind::Number, 38},
    {"OTko", Kind::String, 398},   {"OTma", Kind::String, 399},  {"OTnc", Kind::Flag, 39},
    {"OTnl", Kind::String, 396},   {"OTns", Kind::Flag, 38},     {"OTpt", Kind::Flag, 42},
    {"OTrs", Kind::String, 395},   {"OTug", Kind::Number, 33},   {"OTxr", Kind::Flag, 43},
    {"acsc", Kind::String, 146},   {"am", Kind::Flag, 1},        {"bce", Kind::Flag, 28},
    {"bel", Kind::String, 1},      {"bicr", Kind::String, 372},  {"binel", Kind::String, 371},
    {"birep", Kind::String, 370},  {"bitwin", Kind::Number, 31}, {"bitype", Kind::Number, 32},
    {"blink", Kind::String, 26},   {"bold", Kind::String, 27},   {"box1", Kind::String, 413},
    {"btns", Kind::Number, 30},    {"bufsz", Kind::Number, 16},  {"bw", Kind::Flag, 0},
    {"cbt", Kind::String, 0},      {"ccc", Kind::Flag, 27},      {"chr", Kind::String, 306},
    {"chts", Kind::Flag, 23},      {"civis", Kind::String, 13},  {"clear", Kind::String, 5},
    {"cmdch", Kind::String, 9},    {"cnorm", Kind::String, 16},  {"colornm", Kind::String, 373},
    {"colors", Kind::Number, 13},  {"cols", Kind::Number, 0},    {"cpi", Kind::String, 304},
    {"cpix", Kind::Flag, 35},      {"cps", Kind::Number, 28},    {"cr", Kind::String, 2},
    {"crxm", Kind::Flag, 31},      {"csin", Kind::String, 363},  {"csnm", Kind::String, 354},
    {"csr", Kind::String, 3},      {"cub", Kind::String, 111},   {"cub1", Kind::String, 14},
    {"cud", Kind::String, 107},    {"cud1", Kind::String, 11},   {"cuf", Kind::String, 112},
    {"cuf1", Kind::String, 17},    {"cup", Kind::String, 10},    {"cuu", Kind::String, 114},
    {"cuu1", Kind::String, 19},    {"cvr", Kind::String, 307},   {"cvvis", Kind::String, 20},
    {"cwin", Kind::String, 277},   {"da", Kind::Flag, 11},       {"daisy", Kind::Flag, 32},
    {"db", Kind::Flag, 12},        {"dch", Kind::String, 105},   {"dch1", Kind::String, 21},
    {"dclk", Kind::String, 275},   {"defbi", Kind::String, 374}, {"defc", Kind::String, 308},
    {"devt", Kind::String, 362},   {"dial", Kind::String, 280},  {"dim", Kind::String, 30},
    {"dispc", Kind::String, 378},  {"dl", Kind::String, 106},    {"dl1", Kind::String, 22},
    {"docr", Kind::String, 352},   {"dsl", Kind::String, 23},    {"ech", Kind::String, 37},
    {"ed", Kind::String, 7},       {"ehhlm", Kind::String, 386}, {"el", Kind::String, 6},
    {"el1", Kind::String, 269},    {"elhlm", Kind::String, 387}, {"elohlm", Kind::String, 388},
    {"enacs", Kind::String, 155},  {"endbi", Kind::String, 375}, {"eo", Kind::Flag, 5},
    {"erhlm", Kind::String, 389},  {"eslok", Kind::Flag, 16},    {"ethlm", Kind::String, 390},
    {"evhlm", Kind::String, 391},  {"ff", Kind::String, 46},     {"flash", Kind::String, 45},
    {"fln", Kind::String, 273},    {"fsl", Kind::String, 47},    {"getm", Kind::String, 358},
    {"gn", Kind::Flag, 6},         {"hc", Kind::Flag, 7},        {"hd", Kind::String, 24},
    {"hls", Kind::Flag, 29},       {"home", Kind::String, 12},   {"hook", Kind::String, 284},
    {"hpa", Kind::String, 8},      {"hs", Kind::Flag, 9},        {"ht", Kind::String, 134},
    {"hts", Kind::String, 132},    {"hu", Kind::String, 137},    {"hup", Kind::String, 279},
    {"hz", Kind::Flag, 18},        {"ich", Kind::String, 108},   {"ich1", Kind::String, 52},
    {"if", Kind::String, 51},      {"il", Kind::String, 110},    {"il1", Kind::String, 53},
    {"in", Kind::Flag, 10},        {"ind", Kind::String, 129},   {"indn", Kind::String, 109},
    {"initc", Kind::String, 299},  {"initp", Kind::String, 300}, {"invis", Kind::String, 32},
    {"ip", Kind::String, 54},      {"iprog", Kind::String, 138}, {"is1", Kind::String, 48},
    {"is2", Kind::String, 49},     {"is3", Kind::String, 50},    {"it", Kind::Number, 1},
    {"kBEG", Kind::String, 186},   {"kCAN", Kind::String, 187},  {"kCMD", Kind::String, 188},
    {"kCPY", Kind::String, 189},   {"kCRT", Kind::String, 190},  {"kDC", Kind::String, 191},
    {"kDL", Kind::String, 192},    {"kEND", Kind::String, 194},  {"kEOL", Kind::String, 195},
    {"kEXT", Kind::String, 196},   {"kFND", Kind::String, 197},  {"kHLP", Kind::String, 198},
    {"kHOM", Kind::String, 199},   {"kIC", Kind::String, 200},   {"kLFT", Kind::String, 201},
    {"kMOV", Kind::String, 203},   {"kMSG", Kind::String, 202},  {"kNXT", Kind::String, 204},
    {"kOPT", Kind::String, 205},   {"kPRT", Kind::String, 207},  {"kPRV", Kind::String, 206},
    {"kRDO", Kind::String, 208},   {"kRES", Kind::String, 211},  {"kRIT", Kind::String, 210},
    {"kRPL", Kind::String, 209},   {"kSAV", Kind::String, 212},  {"kSPD", Kind::String, 213},
    {"kUND", Kind::String, 214},   {"ka1", Kind::String, 139},   {"ka3", Kind::String, 140},
    {"kb2", Kind::String, 141},    {"kbeg", Kind::String, 158},  {"kbs", Kind::String, 55},
    {"kc1", Kind::String, 142},    {"kc3", Kind::String, 143},   {"kcan", Kind::String, 159},
    {"kcbt", Kind::String, 148},   {"kclo", Kind::String, 160},  {"kclr", Kind::String, 57},
    {"kcmd", Kind::String, 161},   {"kcpy", Kind::String, 162},  {"kcrt", Kind::String, 163},
    {"kctab", Kind::String, 58},   {"kcub1", Kind::String, 79},  {"kcud1", Kind::String, 61},
    {"kcuf1", Kind::String, 83},   {"kcuu1", Kind::String, 87},  {"kdch1", Kind::String, 59},
    {"kdl1", Kind::String, 60},    {"ked", Kind::String, 64},    {"kel", Kind::String, 63},
    {"kend", Kind::String, 164},   {"kent", Kind::String, 165},  {"kext", Kind::String, 166},
    {"kf0", Kind::String, 65},     {"kf1", Kind::String, 66},    {"kf10", Kind::String, 67},
    {"kf11", Kind::String, 216},   {"kf12", Kind::String, 217},  {"kf13", Kind::String, 218},
    {"kf14", Kind::String, 219},   {"kf15", Kind::String, 220},  {"kf16", Kind::String, 221},
    {"kf17", Kind::String, 222},   {"kf18", Kind::String, 223},  {"kf19", Kind::String, 224},
    {"kf2", Kind::String, 68},     {"kf20", Kind::String, 225},  {"kf21", Kind::String, 226},
    {"kf22", Kind::String, 227},   {"kf23", Kind::String, 228},  {"kf24", Kind::String, 229},
    {"kf25", Kind::String, 230},   {"kf26", Kind::String, 231},  {"kf27", Kind::String, 232},
    {"kf28", Kind::String, 233},   {"kf29", Kind::String, 234},  {"kf3", Kind::String, 69},
    {"kf30", Kind::String, 235},   {"kf31", Kind::String, 236},  {"kf32", Kind::String, 237},
    {"kf33", Kind::String, 238},   {"kf34", Kind::String, 239},  {"kf35", Kind::String, 240},
    {"kf36", Kind::String, 241},   {"kf37", Kind::String, 242},  {"kf38", Kind::String, 243},
    {"kf39", Kind::String, 244},   {"kf4", Kind::String, 70},    {"kf40", Kind::String, 245},
    {"kf41", Kind::String, 246},   {"kf42", Kind::String, 247},  {"kf43", Kind::String, 248},
    {"kf44", Kind::String, 249},   {"kf45", Kind::String, 250},  {"kf46", Kind::String, 251},
    {"kf47", Kind::String, 252},   {"kf48", Kind::String, 253},  {"kf49", Kind::String, 254},
    {"kf5", Kind::String, 71},     {"kf50", Kind::String, 255},  {"kf51", Kind::String, 256},
    {"kf52", Kind::String, 257},   {"kf53", Kind::String, 258},  {"kf54", Kind::String, 259},
    {"kf55", Kind::String, 260},   {"kf56", Kind::String, 261},  {"kf57", Kind::String, 262},
    {"kf58", Kind::String, 263},   {"kf59", Kind::String, 264},  {"kf6", Kind::String, 72},
    {"kf60", Kind::String, 265},   {"kf61", Kind::String, 266},  {"kf62", Kind::String, 267},
    {"kf63", Kind::String, 268},   {"kf7", Kind::String, 73},    {"kf8", Kind::String, 74},
    {"kf9", Kind::String, 75},     {"kfnd", Kind::String, 167},  {"khlp", Kind::String, 168},
    {"khome", Kind::String, 76},   {"khts", Kind::String, 86},   {"kich1", Kind::String, 77},
    {"kil1", Kind::String, 78},    {"kind", Kind::String, 84},   {"kll", Kind::String, 80},
    {"km", Kind::Flag, 8},         {"kmous", Kind::String, 355}, {"kmov", Kind::String, 171},
    {"kmrk", Kind::String, 169},   {"kmsg", Kind::String, 170},  {"knp", Kind::String, 81},
    {"knxt", Kind::String, 172},   {"kopn", Kind::String, 173},  {"kopt", Kind::String, 174},
    {"kpp", Kind::String, 82},     {"kprt", Kind::String, 176},  {"kprv", Kind::String, 175},
    {"krdo", Kind::String, 177},   {"kref", Kind::String, 178},  {"kres", Kind::String, 182},
    {"krfr", Kind::String, 179},   {"kri", Kind::String, 85},    {"krmir", Kind::String, 62},
    {"krpl", Kind::String, 180},   {"krst", Kind::String, 181},  {"ksav", Kind::String, 183},
    {"kslt", Kind::String, 193},   {"kspd", Kind::String, 184},  {"ktbc", Kind::String, 56},
    {"kund", Kind::String, 185},   {"lf0", Kind::String, 90},    {"lf1", Kind::String, 91},
    {"lf10", Kind::String, 92},    {"lf2", Kind::String, 93},    {"lf3", Kind::String, 94},
    {"lf4", Kind::String, 95},     {"lf5", Kind::String, 96},    {"lf6", Kind::String, 97},
    {"lf7", Kind::String, 98},     {"lf8", Kind::String, 99},    {"lf9", Kind::String, 100},
    {"lh", Kind::Number, 9},       {"lines", Kind::Number, 2},   {"ll", Kind::String, 18},
    {"lm", Kind::Number, 3},       {"lpi", Kind::String, 305},   {"lpix", Kind::Flag, 36},
    {"lw", Kind::Number, 10},      {"ma", Kind::Number, 11},     {"maddr", Kind::Number, 19},
    {"mc0", Kind::String, 118},    {"mc4", Kind::String, 119},   {"mc5", Kind::String, 120},
    {"mc5i", Kind::Flag, 22},      {"mc5p", Kind::String, 144},  {"mcs", Kind::Number, 21},
    {"mcub", Kind::String, 336},   {"mcub1", Kind::String, 330}, {"mcud", Kind::String, 335},
    {"mcud1", Kind::String, 329},  {"mcuf", Kind::String, 337},  {"mcuf1", Kind::String, 331},
    {"mcuu", Kind::String, 338},   {"mcuu1", Kind::String, 333}, {"meml", Kind::String, 411},
    {"memu", Kind::String, 412},   {"mgc", Kind::String, 270},   {"mhpa", Kind::String, 328},
    {"minfo", Kind::String, 356},  {"mir", Kind::Flag, 13},      {"mjump", Kind::Number, 20},
    {"mls", Kind::Number, 22},     {"mrcup", Kind::String, 15},  {"msgr", Kind::Flag, 14},
    {"mvpa", Kind::String, 332},   {"ncv", Kind::Number, 15},    {"ndscr", Kind::Flag, 26},
    {"nel", Kind::String, 103},    {"nlab", Kind::Number, 8},    {"npc", Kind::Flag, 25},
    {"npins", Kind::Number, 23},   {"nrrmc", Kind::Flag, 24},    {"nxon", Kind::Flag, 21},
    {"oc", Kind::String, 298},     {"op", Kind::String, 297},    {"orc", Kind::Number, 24},
    {"orhi", Kind::Number, 26},    {"orl", Kind::Number, 25},    {"orvi", Kind::Number, 27},
    {"os", Kind::Flag, 15},        {"pad", Kind::String, 104},   {"pairs", Kind::Number, 14},
    {"pause", Kind::String, 285},  {"pb", Kind::Number, 5},      {"pctrm", Kind::String, 383},
    {"pfkey", Kind::String, 115},  {"pfloc", Kind::String, 116}, {"pfx", Kind::String, 117},
    {"pfxl", Kind::String, 361},   {"pln", Kind::String, 147},   {"porder", Kind::String, 334},
    {"prot", Kind::String, 33},    {"pulse", Kind::String, 283}, {"qdial", Kind::String, 281},
    {"rbim", Kind::String, 348},   {"rc", Kind::String, 126},    {"rcsd", Kind::String, 349},
    {"rep", Kind::String, 121},    {"reqmp", Kind::String, 357}, {"rev", Kind::String, 34},
    {"rf", Kind::String, 125},     {"rfi", Kind::String, 215},   {"ri", Kind::String, 130},
    {"rin", Kind::String, 113},    {"ritm", Kind::String, 321},  {"rlm", Kind::String, 322},
    {"rmacs", Kind::String, 38},   {"rmam", Kind::String, 152},  {"rmclk", Kind::String, 276},
    {"rmcup", Kind::String, 40},   {"rmdc", Kind::String, 41},   {"rmicm", Kind::String, 323},
    {"rmir", Kind::String, 42},    {"rmkx", Kind::String, 88},   {"rmln", Kind::String, 157},
    {"rmm", Kind::String, 101},    {"rmp", Kind::String, 145},   {"rmpch", Kind::String, 380},
    {"rmsc", Kind::String, 382},   {"rmso", Kind::String, 43},   {"rmul", Kind::String, 44},
    {"rmxon", Kind::String, 150},  {"rs1", Kind::String, 122},   {"rs2", Kind::String, 123},
    {"rs3", Kind::String, 124},    {"rshm", Kind::String, 324},  {"rsubm", Kind::String, 325},
    {"rsupm", Kind::String, 326},  {"rum", Kind::String, 327},   {"rwidm", Kind::String, 320},
    {"s0ds", Kind::String, 364},   {"s1ds", Kind::String, 365},  {"s2ds", Kind::String, 366},
    {"s3ds", Kind::String, 367},   {"sam", Kind::Flag, 34},      {"sbim", Kind::String, 346},
    {"sc", Kind::String, 128},     {"scesa", Kind::String, 385}, {"scesc", Kind::String, 384},
    {"sclk", Kind::String, 274},   {"scp", Kind::String, 301},   {"scs", Kind::String, 339},
    {"scsd", Kind::String, 347},   {"sdrfq", Kind::String, 310}, {"setab", Kind::String, 360},
    {"setaf", Kind::String, 359},  {"setb", Kind::String, 303},  {"setcolor", Kind::String, 376},
    {"setf", Kind::String, 302},   {"sgr", Kind::String, 131},   {"sgr0", Kind::String, 39},
    {"sgr1", Kind::String, 392},   {"sitm", Kind::String, 311},  {"slength", Kind::String, 393},
    {"slines", Kind::String, 377}, {"slm", Kind::String, 312},   {"smacs", Kind::String, 25},
    {"smam", Kind::String, 151},   {"smcup", Kind::String, 28},  {"smdc", Kind::String, 29},
    {"smgb", Kind::String, 340},   {"smgbp", Kind::String, 341}, {"smgl", Kind::String, 271},
    {"smglp", Kind::String, 342},  {"smglr", Kind::String, 368}, {"smgr", Kind::String, 272},
    {"smgrp", Kind::String, 343},  {"smgt", Kind::String, 344},  {"smgtb", Kind::String, 369},
    {"smgtp", Kind::String, 345},  {"smicm", Kind::String, 313}, {"smir", Kind::String, 31},
    {"smkx", Kind::String, 89},    {"smln", Kind::String, 156},  {"smm", Kind::String, 102},
    {"smpch", Kind::String, 379},  {"smsc", Kind::String, 381},  {"smso", Kind::String, 35},
    {"smul", Kind::String, 36},    {"smxon", Kind::String, 149}, {"snlq", Kind::String, 314},
    {"snrmq", Kind::String, 315},  {"spinh", Kind::Number, 18},  {"spinv", Kind::Number, 17},
    {"sshm", Kind::String, 316},   {"ssubm", Kind::String, 317}, {"ssupm", Kind::String, 318},
    {"subcs", Kind::String, 350},  {"sum", Kind::String, 319},   {"supcs", Kind::String, 351},
    {"swidm", Kind::String, 309},  {"tbc", Kind::String, 4},     {"tone", Kind::String, 282},
    {"tsl", Kind::String, 135},    {"u0", Kind::String, 287},    {"u1", Kind::String, 288},
    {"u2", Kind::String, 289},     {"u3", Kind::String, 290},    {"u4", Kind::String, 291},
    {"u5", Kind::String, 292},     {"u6", Kind::String, 293},    {"u7", Kind::String, 294},
    {"u8", Kind::String, 295},     {"u9", Kind::String, 296},    {"uc", Kind::String, 136},
    {"ul", Kind::Flag, 19},        {"vpa", Kind::String, 127},   {"vt", Kind::Number, 6},
    {"wait", Kind::String, 286},   {"widcs", Kind::Number, 29},  {"wind", Kind::String, 133},
    {"wingo", Kind::String, 278},  {"wnum", Kind::Number, 12},   {"wsl", Kind::Number, 7},
    {"xenl", Kind::Flag, 4},       {"xhp", Kind::Flag, 3},       {"xhpa", Kind::Flag, 30},
    {"xmc", Kind::Number, 4},      {"xoffc", Kind::String, 154}, {"xon", Kind::Flag, 20},
    {"xonc", Kind::String, 153},   {"xsb", Kind::Flag, 2},       {"xt", Kind::Flag, 17},
    {"xvpa", Kind::Flag, 33},      {"zerom", Kind::String, 353},
};

}  // namespace

// Taken from the array, so it follows when a row is added or removed. It counts the rows of all
// three kinds together, and is the bound for the argument of StandardCapabilityName; it is no
// bound for an index within one kind.
const std::size_t kStandardCapabilityCount = std::size(kRows);

// Gives nothing for a name that is not in the table, which CompiledEntry takes as the sign to look
// among the extended names. A name that is in the table is answered whatever its kind, and the
// caller compares the kind with the one it wants. "cup" gives a string with index 10, "cols" a
// number with index 0. Case counts: "kDC" is a row, "kdc" is not.
std::optional<StandardCapability> FindStandardCapability(std::string_view capname) {
  // Padded as the rows are, the name compares with each row in one memcmp,
  // which orders as the bytes do.
  char key[sizeof(Row::name)] = {};
  // The size is tested first because the copy below has no bound of its own. A name of eight
  // characters, such as "setcolor", still leaves one NUL in the key; one of nine is longer than
  // any row and cannot match. A NUL inside the name has to be refused too: "am" followed by a NUL
  // is a view of three characters, but once padded it would be the same nine bytes as "am" and
  // would be found.
  if (capname.size() >= sizeof key || capname.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  // A string_view need not end in a NUL, so exactly its own characters are copied; the zeros the
  // key was filled with serve as the padding. No terminator has to be written.
  std::memcpy(key, capname.data(), capname.size());
  // Finds the first row that does not sort before the key, in at most nine comparisons for the 497
  // rows. Padding puts a name before the longer ones it begins: "cub" sorts before "cub1" because
  // NUL is less than '1'. The comparison takes a row on the left and the key on the right, the
  // order in which lower_bound calls it. The key arrives there as a bare pointer, whose sizeof
  // would be that of a pointer, so the length comes from the row's array.
  const Row* row = std::lower_bound(
      std::begin(kRows), std::end(kRows), key,
      [](const Row& r, const char* k) { return std::memcmp(r.name, k, sizeof r.name) < 0; });
  // The search gives a place even when the name is missing, so the row found must be compared for
  // equality. "kf64" stops at "kf7", the next row after "kf63", and is turned down. A name that
  // sorts after "zerom", such as "zz", gives the end of the table; that test has to come first, as
  // there is no row there to read.
  if (row == std::end(kRows) || std::memcmp(row->name, key, sizeof key) != 0) return std::nullopt;
  // The pair is a fresh value, so the caller holds nothing that points into the table. The index
  // means something only together with the kind.
  return StandardCapability{row->kind, row->index};
}

// Here `i` is a position in the sorted table, across all kinds, and not the index
// FindStandardCapability gives: position 0 is "OTG1", whose index is 402. It must be below
// kStandardCapabilityCount, as it is not checked here. Going from 0 up to that count yields each
// standard name once, in byte order, and each can be passed back to FindStandardCapability for its
// kind and index. The view stays good for the whole run.
std::string_view StandardCapabilityName(std::size_t i) { return kRows[i].Name(); }

}  // namespace morvel::terminfo
