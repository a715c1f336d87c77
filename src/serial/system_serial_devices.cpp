/*
 * Builds the list of serial devices by joining three sources: the ports Qt reports, the by-id
 * links, and what is known of programs using each device. The joins are made on the canonical
 * path, because a link, a lock file and a process may each refer to the device by another name.
 * The links are read once per listing, the holder is looked up for each device, and the result is
 * sorted for display.
 */
#include "serial/system_serial_devices.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <algorithm>
#include <map>

#include "serial/device_holders.h"
#include "serial/port_lock.h"

namespace tarn {

namespace {

// Canonical device -> its /dev/serial/by-id link.
std::map<std::string, std::string> stableLinks() {
    std::map<std::string, std::string> links;
    const QDir byId("/dev/serial/by-id");
    // Name order decides when two links lead to one device: emplace keeps the first and ignores
    // the rest. QDir::System is needed because the targets are device files, not regular ones.
    for (const QFileInfo& link :
         byId.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString target = link.canonicalFilePath();
        // A dangling link has no canonical path and is skipped.
        if (!target.isEmpty()) {
            links.emplace(target.toStdString(), link.absoluteFilePath().toStdString());
        }
    }
    return links;
}

// "/dev/ttyS2" before "/dev/ttyS10": the trailing numbers compared as numbers.
bool naturalLess(const std::string& a, const std::string& b) {
    auto split = [](const std::string& s) {
        std::size_t digits = s.size();
        while (digits > 0 && s[digits - 1] >= '0' && s[digits - 1] <= '9') {
            --digits;
        }
        const std::string number = s.substr(digits);
        // "/dev/ttyS10" splits into "/dev/ttyS" and 10. No trailing digits, or more than nine,
        // give -1, which keeps std::stoi within the range of int.
        return std::make_pair(s.substr(0, digits),
                              number.empty() || number.size() > 9 ? -1 : std::stoi(number));
    };
    const auto [pa, na] = split(a);
    const auto [pb, nb] = split(b);
    // The full names break a tie such as "ttyS1" and "ttyS01", so different paths never compare as
    // equal.
    return pa != pb ? pa < pb : (na != nb ? na < nb : a < b);
}

}  // namespace

void findHolder(const std::string& device, SerialDevice& d) {
    const PortLock lock = inspectPortLock(device);
    // A held lock settles the matter, and the processes are not searched. With no holder found
    // either way `d` is left as it was, so the caller passes a fresh record.
    if (lock.state == PortLock::State::Held) {
        d.inUse = true;
        d.holderPid = lock.pid;
        d.holderName = lock.program;
        return;
    }
    const std::vector<DeviceHolder> holders = processesHolding(device);
    if (!holders.empty()) {
        d.inUse = true;
        d.holderPid = holders.front().pid;
        d.holderName = holders.front().name;
    }
}

std::vector<SerialDevice> SystemSerialDevices::list() const {
    const std::map<std::string, std::string> links = stableLinks();
    std::vector<SerialDevice> devices;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        SerialDevice d;
        d.path = info.systemLocation().toStdString();
        d.description = info.description().toStdString();
        d.manufacturer = info.manufacturer().toStdString();
        d.serialNumber = info.serialNumber().toStdString();
        int error = 0;
        std::string canonical = canonicalDevicePath(d.path, error);
        // A path that can't be resolved is used as it stands, so the device is still listed.
        if (canonical.empty()) {
            canonical = d.path;
        }
        if (auto it = links.find(canonical); it != links.end()) {
            d.stableLink = it->second;
        }
        findHolder(canonical, d);
        devices.push_back(std::move(d));
    }
    std::sort(devices.begin(), devices.end(), [](const SerialDevice& a, const SerialDevice& b) {
        return naturalLess(a.path, b.path);
    });
    return devices;
}

}  // namespace tarn
