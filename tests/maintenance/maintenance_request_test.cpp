/*
 * Checks the exact bytes of each maintenance request: 32 zero bytes, a code at offset 32, then the
 * fields belonging to that code. Whole blocks are compared, so a wrong length fails as surely as a
 * wrong value.
 */
#include "maintenance/maintenance_request.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarn {
namespace {

std::vector<std::uint8_t> bytesOf(const MaintenanceRequest& r) {
    return {r.bytes().begin(), r.bytes().end()};
}

// The block up to the code is zero; `tail` follows the code.
std::vector<std::uint8_t> expected(std::uint8_t code, std::vector<std::uint8_t> tail) {
    std::vector<std::uint8_t> v(32, 0);
    v.push_back(code);
    v.insert(v.end(), tail.begin(), tail.end());
    return v;
}

TEST(MaintenanceRequest, WriteModeSends38BytesWithTheRecord) {
    // The record's four bytes follow the code in field order, with one more zero behind them: 32 +
    // 1 + 5 = 38.
    auto r = writeModeRequest(OperationModeRecord{1, 3, 2, 0});
    EXPECT_EQ(bytesOf(r), expected(0xF1, {1, 3, 2, 0, 0}));
}

TEST(MaintenanceRequest, ReadModeSends34BytesWithTheLocation) {
    EXPECT_EQ(bytesOf(readModeRequest(kLocationLocal)), expected(0xF2, {0}));
    EXPECT_EQ(bytesOf(readModeRequest(kLocationRemote)), expected(0xF2, {1}));
}

TEST(MaintenanceRequest, LibraryHeaderCarriesTypeLowBitsAndLengthLowFirst) {
    // 1000 is 03E8 in hex, so E8 goes first. In the next case only the low eight bits of type 1FF
    // remain.
    EXPECT_EQ(bytesOf(libraryHeaderRequest(0x12, 1000)), expected(0xF3, {0x12, 0xE8, 0x03}));
    EXPECT_EQ(bytesOf(libraryHeaderRequest(0x1FF, 32767)), expected(0xF3, {0xFF, 0xFF, 0x7F}));
}

TEST(MaintenanceRequest, SystemInfoAsksForLibraryOrOs) {
    EXPECT_EQ(bytesOf(systemInfoRequest(SystemInfoKind::Library)), expected(0xF4, {1}));
    EXPECT_EQ(bytesOf(systemInfoRequest(SystemInfoKind::Os)), expected(0xF4, {2}));
}

}  // namespace
}  // namespace tarn
