#include "cli/deploy_command.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <iomanip>
#include <memory>
#include <ostream>
#include <sstream>

#include "cli/cli_run.h"
#include "cli/command_options.h"
#include "cli/deploy_plan.h"
#include "cli/online_session.h"
#include "cli/online_ui.h"
#include "cli/write_report.h"
#include "document/frame_file.h"
#include "link/area_codes.h"
#include "link/link_context.h"
#include "link/read_write.h"
#include "link/run_stop.h"
#include "link/transfer_choice.h"
#include "link/verify.h"
#include "state/program_state.h"

namespace tarn {

namespace {

struct DeployOptions {
    LinkOptions link;
    std::string plan;
    bool keepGoing = false;
    bool dryRun = false;
    std::string imageDir;
};

// One slot of the plan, its document and how it went.
struct SlotRun {
    const DeployEntry* entry = nullptr;
    Documents docs;
    int side = kChannel232;
    std::string result = "not reached";
    bool ok = false;
    double seconds = -1;
};

std::string steps(const SlotRun& s) {
    return "stop the " + std::string(sideName(s.side)) + " side, write all of " + s.entry->file +
           ", verify" + (s.entry->run ? ", run" : "");
}

// Stop, write all, verify, run when asked; the slot's result in a few words.
void deploySlot(LinkContext& ctx, SlotRun& s, CliRun& run, const QString& imageDir) {
    const int slot = s.entry->slot;
    TransferChoice write{slot, s.side, kOptionAll};
    const std::vector<Question> before = questionsBeforeWrite(s.docs.working, write);
    const WriteOutcome written =
        writeToModule(ctx, s.docs.working, write, s.entry->file, imageDir, before);
    if (!written.complete()) {
        s.result = !written.confirmed ? "not confirmed"
                   : !written.stopped ? "stop failed"
                                      : "write failed";
        reportWriteOutcome(run, written, slot, s.side);
        return;
    }
    TransferChoice verify{slot, s.side, kOptionAll};
    const VerifyReport report = verifyModule(ctx, s.docs.working, verify);
    if (report.result != VerifyResult::Same) {
        s.result = report.result == VerifyResult::Different ? "verify: differs" : "verify failed";
        for (const Difference& d : report.differences) {
            run.err << "tarn-frame: slot " << slot << ": " << differenceText(d) << '\n';
        }
        return;
    }
    if (s.entry->run) {
        if (!runChannel(ctx, slot, s.side)) {
            s.result = "run failed";
            return;
        }
        s.result = "ok, running";
    } else {
        s.result = "ok, stopped";
    }
    s.ok = true;
}

void printSummary(std::ostream& out, const std::vector<SlotRun>& runs) {
    std::size_t fileWidth = 4;
    for (const SlotRun& s : runs) {
        fileWidth = std::max(fileWidth, s.entry->file.size());
    }
    auto row = [&](const std::string& slot, const std::string& file, const std::string& side,
                   const std::string& result, const std::string& time) {
        std::ostringstream line;
        line << std::left << std::setw(6) << slot << std::setw(static_cast<int>(fileWidth) + 2)
             << file << std::setw(9) << side << std::setw(17) << result << time;
        std::string text = line.str();
        text.erase(text.find_last_not_of(' ') + 1);
        out << text << '\n';
    };
    row("Slot", "File", "Side", "Result", "Time");
    for (const SlotRun& s : runs) {
        char time[32] = "";
        if (s.seconds >= 0) {
            std::snprintf(time, sizeof time, "%.1f s", s.seconds);
        }
        row(std::to_string(s.entry->slot), s.entry->file, std::string(sideName(s.side)), s.result,
            time);
    }
}

void runDeploy(const DeployOptions& o, CliRun& run) {
    OnlineUi ui(run.err, o.link.yes, errIsTerminal(run));
    std::string error;
    const std::optional<DeployPlan> plan = readDeployPlan(qpath(o.plan), error);
    if (!plan) {
        run.err << "tarn-frame: " << error << '\n';
        run.exitCode = kExitUsage;
        return;
    }
    // Every file is opened before anything is sent.
    std::vector<SlotRun> runs(plan->entries.size());
    int comPort = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SlotRun& s = runs[i];
        s.entry = &plan->entries[i];
        resetDocument(s.docs);
        int fileComPort = 0;
        if (!openFrameFileAt(s.entry->path, s.docs, fileComPort, ui)) {
            run.err << "tarn-frame: " << o.plan << ": slots[" << i << "].file: " << s.entry->file
                    << " cannot be opened\n";
            run.exitCode = kExitUsage;
            return;
        }
        copySavedToWorking(s.docs);
        s.side = s.docs.working.channel();
        if (i == 0) {
            comPort = fileComPort;  // as a write of the first file would connect
        }
    }
    if (o.dryRun) {
        for (const SlotRun& s : runs) {
            run.out << "slot " << s.entry->slot << ": " << steps(s) << '\n';
        }
        run.out << "Nothing was sent (--dry-run).\n";
        return;
    }
    const Question question{"Deploy " + std::to_string(runs.size()) + " slot" +
                                (runs.size() == 1 ? "" : "s") + " from " + o.plan +
                                " (each side stopped, written, verified and started if the "
                                "plan says so) ?",
                            "Deploy"};
    if (!confirmedUpFront(run, ui, o.link, question, true)) {
        return;
    }
    if (o.link.yes) {
        ui.showMessage(question.text, question.caption, Icon::Question, Buttons::OkCancel);
    }
    ProgramState state;
    auto exchange = [&](LinkContext& ctx) {
        bool allOk = true;
        for (SlotRun& s : runs) {
            if (!allOk && !o.keepGoing) {
                s.result = "skipped";
                continue;
            }
            const auto start = std::chrono::steady_clock::now();
            deploySlot(ctx, s, run, qpath(o.imageDir));
            s.seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            allOk = allOk && s.ok;
            if (ui.cancelled()) {
                break;
            }
        }
        return allOk;
    };
    run.exitCode = runOnline(run, ui, state, o.link, commandComPort(o.link, comPort), exchange);
    printSummary(run.out, runs);
}

}  // namespace

void addDeployCommand(CLI::App& app, CliRun& run) {
    auto o = std::make_shared<DeployOptions>();
    CLI::App* deploy = app.add_subcommand(
        "deploy", "Write, verify and start the runs of a rack as PLAN (JSON) lists them");
    deploy
        ->add_option("PLAN", o->plan,
                     "plan: {\"slots\": [{\"slot\": N, \"file\": \"F.frm\", \"run\": true}]}")
        ->required();
    deploy->add_flag("--keep-going", o->keepGoing, "go on with the next slot after a failed one");
    deploy->add_flag("--dry-run", o->dryRun, "show what would be done; send nothing");
    deploy->add_option("--image-dir", o->imageDir,
                       "directory for frame.dwn (default: the current directory)");
    addLinkOptions(*deploy, o->link);
    deploy->callback([o, &run] { runDeploy(*o, run); });
}

}  // namespace tarn
