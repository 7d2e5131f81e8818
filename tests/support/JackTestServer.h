#pragma once
// The JACK server of the tests: the one scripts/test started (its name in
// VORL_JACK_SERVER), or else one started here with the dummy backend (no sound card, no
// real-time rights), ended when the process ends. Either way JACK_DEFAULT_SERVER names it,
// so every client of the process reaches it. The dummy server offers 2 capture and 4
// playback ports at 48000 Hz and 256 frames.

#include <string>

class JackTestServer {
public:
    // Null when no server could be had (jackd missing or failing); tests skip then.
    static const JackTestServer* Use();
    // Points JACK_DEFAULT_SERVER at a server that does not run.
    static void UseAbsentServer();
    // A server of the caller's own at `period` frames, under a name of its own that
    // JACK_DEFAULT_SERVER then names, ended with the object. By default its clients may
    // take ten seconds to be let in, as on a loaded machine; a cycle waits that long (in
    // milliseconds) for a client that does not finish it. Up() tells whether it came up.
    explicit JackTestServer(int period, int client_timeout_ms = 10000);
    ~JackTestServer();
    JackTestServer(const JackTestServer&) = delete;
    JackTestServer& operator=(const JackTestServer&) = delete;

    const std::string& Name() const { return name_; }
    bool Up() const { return up_; }

private:
    JackTestServer() = default;

    std::string name_;
    int pid_ = 0;  // of a server started here
    bool up_ = false;
};
