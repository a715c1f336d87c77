#pragma once

// Where a changed document goes when the editor must end without asking whether to save it
// (a stop signal: the session ends, the terminal closed, kill): into a file of its own, so
// that the document's file stays as the user last saved it and nothing is lost.

#include <QString>
#include <optional>

#include "document/frame_document.h"
#include "document/whole_file.h"

namespace tarn {

struct UnsavedCopy {
    QString path;                         // the file written; empty when none could be
    std::optional<WriteFailure> failure;  // why the last place tried refused it
};

// FOLDER/STEM-unsaved.SUFFIX, or STEM-unsaved-2.SUFFIX, ... when that is taken (past 99 the
// last is reused): where work kept at a stop signal goes without replacing earlier work.
QString unsavedFileName(const QString& folder, const QString& stem, const QString& suffix);

// The working copy as it stands (laid out, not checked: a frame the check would refuse is kept
// too) in a new frame file: NAME-unsaved.frm beside `documentPath` (NAME-unsaved-2.frm, ... when
// that name is taken), else untitled-unsaved.frm (or NAME-unsaved.frm) in `filesDir`. Neither
// copy of `docs` changes: the document still counts as not saved.
UnsavedCopy keepUnsavedCopy(const Documents& docs, const QString& documentPath,
                            const QString& filesDir, int comPort);

}  // namespace tarn
