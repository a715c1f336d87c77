// Any bytes from a device server, as the client's Telnet side takes them. Properties: no
// more data comes out than went in; whatever it answers is well-formed Telnet (it reads back
// as no data on a server's side); data sent back through the codec reaches a server's side
// byte for byte.

#include <string>

#include "fuzz/reached.h"
#include "serial/telnet_codec.h"

using namespace tarn;

namespace {

fuzz::Reached reached("fuzz_telnet_receive");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TelnetCodec client(TelnetCodec::Role::Client);
    client.start();
    std::string got;
    // In two pieces, so that a sequence cut between reads is taken too.
    const std::size_t half = size / 2;
    client.receive(data, half, got);
    client.receive(data + half, size - half, got);
    if (got.size() > size) {
        __builtin_trap();
    }
    reached(got.empty() ? "no data" : "data");
    if (client.comPort() == TelnetCodec::Agreement::Agreed) {
        reached("agreed");
    }
    if (!client.takeComPortMessages().empty()) {
        reached("com port messages");
    }
    if (!client.error().empty()) {
        reached("protocol error");
    }

    TelnetCodec server(TelnetCodec::Role::Server);
    client.sendData({reinterpret_cast<const std::uint8_t*>(got.data()), got.size()});
    const std::string out = client.takeOutgoing();
    std::string back;
    server.receive(reinterpret_cast<const std::uint8_t*>(out.data()), out.size(), back);
    if (back != got || !server.error().empty()) {
        __builtin_trap();
    }
    return 0;
}
