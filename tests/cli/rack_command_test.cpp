// tarn-frame rack: every slot read, empty ones listed as such and not as failures; nothing
// written to any module and nothing asked.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "online_fixture.h"
#include "sim/sample_library.h"

namespace tarn::test {
namespace {

// Four slots with different contents: slot 0 keeps what the base fixture set, slot 1 gets a
// library, slot 2 other modes, and slot 3 has no module. Expected rows below depend on these
// numbers.
class Rack : public OnlineCommand {
  protected:
    void SetUp() override {
        OnlineCommand::SetUp();
        sim::ModuleState& m = peer.state();
        m.osDescription = "Tarn OS 3.0";
        m.slot[1].library = {true, sim::kSampleLibraryType, sim::sampleLibrary()};
        // The last byte is 0, yet the row expected for slot 2 shows switch 9, so the Switch column
        // does not come from here. The JSON test changes it through modeSwitch.
        m.slot[2].mode = {0, 1, 2, 0};  // Dedicated, Library, Interlock
        m.slot[3].present = false;
    }
    std::vector<std::string> outLines() const {
        std::vector<std::string> lines;
        std::istringstream in(out);
        // getline gives no extra entry for a final newline, but a blank line inside the output
        // would count.
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }
};

TEST_F(Rack, ListsEachSlotsModeLibraryAndOsAndTheEmptyOnes) {
    ASSERT_EQ(cli({"rack", "--slots", "0-3"}), kExitOk) << err;
    const std::vector<std::string> lines = outLines();
    // The heading plus one row for each of slots 0 to 3. It is an ASSERT because the indexing
    // below needs all five.
    ASSERT_EQ(lines.size(), 5u) << out;
    EXPECT_EQ(lines[0],
              "Slot  Module  RS-232C            RS-422             Channel      Switch  Library    "
              "                     OS");
    EXPECT_EQ(lines[1],
              "0     yes     User Defined Mode  User Defined Mode  Stand Alone  9       "
              "(no description)                Tarn OS 3.0");
    EXPECT_EQ(lines[2],
              "1     yes     User Defined Mode  User Defined Mode  Stand Alone  9       "
              "Tarn sample library (tarn-sim)  Tarn OS 3.0");
    EXPECT_EQ(lines[3],
              "2     yes     Dedicated Mode     Library Mode       Interlock    9       "
              "(no description)                Tarn OS 3.0");
    EXPECT_EQ(lines[4], "3     empty");
    // An empty slot is no failure: no message about it.
    EXPECT_EQ(err.find("Invalid Slot Number"), std::string::npos) << err;
    EXPECT_TRUE(framedBySession(peer.bodies()));
    // Reads only: no stop, run, write of a block other than the maintenance requests.
    for (const std::string& body : peer.bodies()) {
        // Characters 2 and 3 are the slot, 4 and 5 the block: a body starting z20111 passes, one
        // starting z20122 fails.
        EXPECT_TRUE(body.rfind("z2", 0) != 0 || body.compare(4, 2, "11") == 0) << body;
        EXPECT_NE(body.rfind("z1", 0), 0u) << body;
    }
}

TEST_F(Rack, JsonCarriesEverySlotAndTheSwitch) {
    peer.state().modeSwitch = 6;  // an offline position: its row fixes the modes
    ASSERT_EQ(cli({"rack", "--slots", "1,3", "--json"}), kExitOk) << err;
    const nlohmann::json j = nlohmann::json::parse(out);
    EXPECT_EQ(j["connected"], true);
    // Entries follow the list given, not the slot number: index 0 is slot 1 and index 1 is slot 3.
    ASSERT_EQ(j["slots"].size(), 2u);
    const nlohmann::json& one = j["slots"][0];
    EXPECT_EQ(one["slot"], 1);
    EXPECT_EQ(one["state"], "module");
    // With switch 9 the same slot lists as User Defined Mode; position 6 alone makes the
    // difference here.
    EXPECT_EQ(one["mode"]["rs232"], "Tolvan Mode");
    EXPECT_EQ(one["mode"]["rs232Code"], 3);
    EXPECT_EQ(one["mode"]["rs422"], "User Defined Mode");
    EXPECT_EQ(one["mode"]["channel"], "Stand Alone");
    EXPECT_EQ(one["mode"]["modeSwitch"], 6);
    EXPECT_EQ(one["mode"]["status"], "Mode switch number : 6 [Offline Mode]");
    EXPECT_EQ(one["library"], "Tarn sample library (tarn-sim)");
    EXPECT_EQ(one["os"], "Tarn OS 3.0");
    EXPECT_EQ(j["slots"][1]["state"], "empty");
    // Absence is learned from a reply, not from silence, so an empty slot still counts as
    // answered.
    EXPECT_EQ(j["slots"][1]["answered"], true);
}

TEST_F(Rack, ASlotThatAnswersWrongIsAFailureWithItsMessage) {
    peer.fault("write.11#1:garbage");  // every slot's first maintenance request
    // The exit status reports the failure, but the JSON is still printed so that a script can tell
    // which slot failed and why.
    EXPECT_EQ(cli({"rack", "--slots", "0", "--json"}), kExitFailed);
    const nlohmann::json j = nlohmann::json::parse(out);
    ASSERT_EQ(j["slots"].size(), 1u);
    EXPECT_EQ(j["slots"][0]["state"], "failed");
    ASSERT_EQ(j["slots"][0]["messages"].size(), 1u);
    // Taken from the JSON and then looked for in the error text, so both must carry the same
    // caption.
    const std::string caption = j["slots"][0]["messages"][0]["caption"];
    EXPECT_NE(err.find("tarn-frame: slot 0: " + caption + ": "), std::string::npos) << err;

    // One past the highest slot, 55. The whole list is refused rather than cut down to the valid
    // part.
    EXPECT_EQ(cli({"rack", "--slots", "0-56"}), kExitUsage);
    EXPECT_EQ(err, "tarn-frame: --slots 0-56: not a list of slots such as 0-55 or 0-3,7\n");
    // A list of no slot would connect to read nothing.
    const std::size_t before = peer.bodies().size();
    EXPECT_EQ(cli({"rack", "--slots", "none", "--json"}), kExitUsage);
    EXPECT_EQ(err, "tarn-frame: --slots none: names no slot to read (such as 0-55 or 0-3,7)\n");
    EXPECT_EQ(out, "");
    EXPECT_EQ(peer.bodies().size(), before);
}

}  // namespace
}  // namespace tarn::test
