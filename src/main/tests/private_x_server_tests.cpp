// The private X server the shell's and the UI's window tests start: a
// client may connect at any moment of its life, also at once after another
// client has left it with none.
#include <gtest/gtest.h>

#include "private_x_server.h"

namespace {

TEST(PrivateXServer, TakesAClientRightAfterTheLastOneLeft) {
    shell_testing::PrivateXServer server;
    ASSERT_FALSE(server.name().empty()) << "Xvfb did not start";
    // A refusal comes only now and then, in the short while after a
    // client leaves: many tries make a flaw show every time.
    for (int attempt = 0; attempt < 30; ++attempt) {
        Display* client = XOpenDisplay(server.name().c_str());
        ASSERT_NE(client, nullptr) << "connection " << attempt << " to " << server.name() << " was refused";
        XSync(client, False);
        XCloseDisplay(client);
    }
}

}  // namespace
