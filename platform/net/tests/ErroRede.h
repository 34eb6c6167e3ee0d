#pragma once
// What the network tests share: the error a call raised.
#include <gtest/gtest.h>

#include "platform/net/HttpClient.h"

namespace net::testing {

// Runs the call and returns the ENetError it raised (fails the test when none).
template <class F>
ENetError Erro(F&& chamada) {
    try {
        chamada();
    } catch (const ENetError& e) {
        return e;
    }
    ADD_FAILURE() << "no ENetError";
    return ENetError(TNetErrorKind::Connection, "", "", "", "");
}

}  // namespace net::testing
