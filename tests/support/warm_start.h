#pragma once

// Warm starts of a test executable: CTest runs each case as a process of its own, and most of
// such a short process's time goes into loading Qt and building the application object. The
// test command is therefore `tarn_test_client EXECUTABLE ARGS...` (tests/support/warm_client.cpp):
// the client asks a server, a copy of EXECUTABLE that has built its application object and then
// waits, to fork a copy of itself that runs ARGS with the client's standard streams, working
// directory and environment, and it exits as that copy does. Every case still runs in a process
// of its own, started from the same state as a fresh one, and `ctest -R Suite.Case` picks out one
// case as before. Anything that keeps a server from serving makes the client run EXECUTABLE
// itself.

namespace tarn::test {

// The environment variable naming the listening socket a server is started with.
inline constexpr const char* kWarmServeFdVariable = "TARN_WARM_SERVE_FD";

// Called by a test main right after it built its application object. Outside a server it
// returns false at once. In a server it serves until no test has asked for a while, and then
// returns true (`status` 0) for main to end; in each process it forks to run a case it returns
// false with `argc`/`argv` and the environment those of that case's client. A server whose
// application object cannot be shared by copies (`copyable` false: one connected to a display)
// serves nothing and returns true at once, as does one that runs more than one thread.
// `warmUp`, when given, runs in the server before it serves: what every case would load first.
bool serveWarmStarts(int& argc, char**& argv, int& status, bool copyable = true,
                     void (*warmUp)() = nullptr);

}  // namespace tarn::test
