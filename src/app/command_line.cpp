#include "app/command_line.h"

#include <QCommandLineParser>

namespace tarn {

EditorOptions parseEditorCommandLine(const QStringList& args) {
    EditorOptions options;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Tarn Frame Editor: edit the basic parameters and frame definitions of a Tarn serial "
        "link module, keep them in frame files and write them into the module.");
    QCommandLineOption help({"h", "help"}, "Show this help and exit.");
    QCommandLineOption version({"v", "version"}, "Show the version and exit.");
    parser.addOption(help);
    parser.addOption(version);
    std::array<QCommandLineOption, 4> com = {
        QCommandLineOption(
            "com1", "Device that COM1 stands for (default $TARN_COM1 or /dev/ttyS0).", "PATH"),
        QCommandLineOption(
            "com2", "Device that COM2 stands for (default $TARN_COM2 or /dev/ttyS1).", "PATH"),
        QCommandLineOption(
            "com3", "Device that COM3 stands for (default $TARN_COM3 or /dev/ttyS2).", "PATH"),
        QCommandLineOption(
            "com4", "Device that COM4 stands for (default $TARN_COM4 or /dev/ttyS3).", "PATH")};
    for (const auto& option : com) {
        parser.addOption(option);
    }

    if (!parser.parse(args)) {
        options.exitNow = true;
        options.exitCode = 2;
        options.error = "tarn-frame-editor: " + parser.errorText() + "\n";
        return options;
    }
    if (!parser.positionalArguments().isEmpty()) {
        options.exitNow = true;
        options.exitCode = 2;
        options.error = "tarn-frame-editor: unexpected argument '" +
                        parser.positionalArguments().first() + "'\n";
        return options;
    }
    if (parser.isSet(help)) {
        options.exitNow = true;
        // The help is printed before any application object exists to name the program.
        QString text = parser.helpText();
        const qsizetype end = text.indexOf('\n');
        options.output = "Usage: tarn-frame-editor [options]" + text.mid(end);
        return options;
    }
    if (parser.isSet(version)) {
        options.exitNow = true;
        options.output = QString("tarn-frame-editor %1\n").arg(TARN_VERSION);
        return options;
    }
    for (std::size_t i = 0; i < com.size(); ++i) {
        if (parser.isSet(com[i])) {
            options.comPaths[i] = parser.value(com[i]).toStdString();
        }
    }
    return options;
}

std::array<QString, 4> comDevices(const PortOverrides& comPaths) {
    std::array<QString, 4> devices;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        devices[i] = QString::fromStdString(resolveComPort(static_cast<int>(i), comPaths));
    }
    return devices;
}

}  // namespace tarn
