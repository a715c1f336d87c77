/*
 * Builds each request in a zero-filled block of full size and sets how many of its leading bytes
 * are sent. The count is one more than the highest byte a builder sets, so a builder that gains a
 * parameter must raise its count too.
 */
#include "maintenance/maintenance_request.h"

namespace tarn {

MaintenanceRequest::MaintenanceRequest(MaintenanceCode code, std::size_t count) : count_(count) {
    block_[kMaintenanceCodeOffset] = static_cast<std::uint8_t>(code);
}

MaintenanceRequest writeModeRequest(const OperationModeRecord& record) {
    MaintenanceRequest request(MaintenanceCode::WriteMode, kMaintenanceRequestSize);
    auto bytes = record.bytes();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // setParameter does not check its index, so the record must stay at four bytes to end at
        // byte 36.
        request.setParameter(33 + i, bytes[i]);
    }
    request.setParameter(37, 0);
    return request;
}

MaintenanceRequest readModeRequest(std::uint8_t location) {
    MaintenanceRequest request(MaintenanceCode::ReadMode, 34);
    request.setParameter(33, location);
    return request;
}

MaintenanceRequest libraryHeaderRequest(int libraryType, std::uint16_t imageLength) {
    MaintenanceRequest request(MaintenanceCode::LibraryHeader, 36);
    request.setParameter(33, static_cast<std::uint8_t>(libraryType & 0xFF));
    // A length of 1000 (0x03E8) puts 0xE8 in byte 34 and 0x03 in byte 35.
    request.setParameter(34, static_cast<std::uint8_t>(imageLength & 0xFF));
    request.setParameter(35, static_cast<std::uint8_t>(imageLength >> 8));
    return request;
}

MaintenanceRequest systemInfoRequest(SystemInfoKind kind) {
    MaintenanceRequest request(MaintenanceCode::SystemInfo, 34);
    request.setParameter(33, static_cast<std::uint8_t>(kind));
    return request;
}

}  // namespace tarn
