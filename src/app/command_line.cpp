#include "app/command_line.h"

#include <QCommandLineParser>
#include <vector>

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
    std::vector<QCommandLineOption> com;
    for (int i = 0; i < kComPortCount; ++i) {
        const QString name = QString::fromLatin1(comPortName(i));
        com.emplace_back(name.toLower(),
                         QString("Device that %1 stands for (default $TARN_%1 or /dev/ttyS%2).")
                             .arg(name)
                             .arg(i),
                         "PATH");
        parser.addOption(com.back());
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

std::array<QString, kComPortCount> comDevices(const PortOverrides& comPaths) {
    const ComPortPaths paths = resolveComPorts(comPaths);
    std::array<QString, kComPortCount> devices;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        devices[i] = QString::fromStdString(paths[i]);
    }
    return devices;
}

}  // namespace tarn
