#pragma once
// A client of the tests' JACK server that the server may turn away for a moment (one just
// started while others start on the machine, or one busy with a client that just left):
// made again until it is let in.

#include <chrono>
#include <memory>

#include "tests/support/WaitUntil.h"

// The last client made: open, or not once the patience has passed.
template <typename Client>
std::unique_ptr<Client> OpenWhenLetIn(std::chrono::steady_clock::duration patience) {
    std::unique_ptr<Client> client;
    WaitUntil(
        [&] {
            client = std::make_unique<Client>();
            return client->IsOpen();
        },
        patience);
    return client;
}
