/*
 * Turns the argument list into an EditorOptions value and neither prints nor exits itself; the
 * caller gets the text, the exit code, the port paths and the file name. The checks run in a fixed
 * order and the first that applies returns: a parse error, a second file name, help, version, then
 * an empty port value. An unknown option therefore wins over --help, and --help wins over an empty
 * --com1.
 */
#include "app/command_line.h"

#include <QCommandLineParser>
#include <vector>

#include "serial/com_option_help.h"
#include "version/version.h"

namespace tarn {

QString editorVersionText() {
    return QString("tarn-frame-editor %1").arg(kVersion);
}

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
    // Element i of com describes port i, and the loop further down stores its value in
    // comPaths[i], so the options must be created in port order.
    for (int i = 0; i < kComPortCount; ++i) {
        com.emplace_back(QString::fromStdString(comOptionName(i)),
                         QString::fromStdString(comOptionHelp(i, ComOptionHelp::Editor)), "PATH");
        parser.addOption(com.back());
    }
    parser.addPositionalArgument("FILE",
                                 "Frame file to open (*.frm) instead of the last one; a name "
                                 "that does not exist gives a new document of that name.",
                                 "[FILE]");

    // parse() only reports a failure, where process() would print the error and end the program
    // itself.
    if (!parser.parse(args)) {
        options.exitNow = true;
        options.exitCode = 2;
        options.error = "tarn-frame-editor: " + parser.errorText() + "\n";
        return options;
    }
    // The parser accepts any number of positional arguments, so the limit is kept here; for `a.frm
    // b.frm` the message names b.frm, element 1.
    if (parser.positionalArguments().size() > 1) {
        options.exitNow = true;
        options.exitCode = 2;
        options.error = "tarn-frame-editor: unexpected argument '" +
                        parser.positionalArguments().at(1) + "' (one frame file at most)\n";
        return options;
    }
    if (parser.isSet(help)) {
        options.exitNow = true;
        // The help is printed before any application object exists to name the program.
        QString text = parser.helpText();
        // Only the first line, the parser's own usage line, is replaced; mid(end) starts at the
        // line break, so the rest follows unchanged.
        const qsizetype end = text.indexOf('\n');
        options.output = "Usage: tarn-frame-editor [options] [FILE]" + text.mid(end);
        return options;
    }
    if (parser.isSet(version)) {
        options.exitNow = true;
        options.output = editorVersionText() + "\n";
        return options;
    }
    for (std::size_t i = 0; i < com.size(); ++i) {
        if (!parser.isSet(com[i])) {
            continue;
        }
        // `--com1 ""` (an unset "$DEV") is a usage error instead of meaning "not given".
        if (parser.value(com[i]).isEmpty()) {
            options.exitNow = true;
            options.exitCode = 2;
            options.error = "tarn-frame-editor: --" + com[i].names().first() +
                            ": an empty value is no value (is a variable unset?)\n";
            return options;
        }
        // Ports that were not given keep their initial entry. A repeated option counts with its
        // last value: `--com1 A --com1 B` stores B.
        options.comPaths[i] = parser.value(com[i]).toStdString();
    }
    if (!parser.positionalArguments().isEmpty()) {
        options.file = parser.positionalArguments().first();
    }
    return options;
}

}  // namespace tarn
