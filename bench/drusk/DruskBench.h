#pragma once

// What Drusk's benchmarks share: a document's icon keys and a window that
// shows nothing, and writing their input files.

#include <QByteArray>
#include <QFile>
#include <QString>

#include "common/mStartup.h"
#include "drusk/DruskProgram.h"
#include "drusk/IconKeySource.h"
#include "drusk/MenuWindow.h"
#include "drusk/cIncFile.h"
#include "drusk/mMenuFile.h"
#include "drusk/frmMain.h"
#include "platform/ui/treeview.h"
#include "drusk/fuzz/QuietMenuWindow.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace drusk::bench {

using drusk::fuzzing::Icons;
using drusk::fuzzing::QuietWindow;

// A menu document over a window that shows nothing, with its catalogue.
struct MenuBench {
    Icons icons;
    QuietWindow window;
    drusk::cIncFile catalogue{icons};
    platform::ui::TreeView tree;
    drusk::MenuDocument document{tree, catalogue, window};

    // The command file, loaded as the program loads it.
    void load(const QString& commandFile)
    {
        catalogue.ReadTotalcmdInc(commandFile);
        catalogue.RemoveCommandsWithParameters();
        catalogue.CreateCategoryList();
    }
};

inline void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the benchmark file");
}

// Drusk started as main() starts it; none, with the run marked as failed,
// when its window does not come up or `loaded` finds the host not loaded.
inline drusk::frmMain* StartDrusk(drusk::Program& program, benchmark::State& state,
                                  const std::function<bool(const drusk::frmMain&)>& loaded = {})
{
    Main(program);
    drusk::frmMain* frm = program.Window();
    if (!frm || (loaded && !loaded(*frm))) {
        state.SkipWithError("the generated host does not load");
        return nullptr;
    }
    return frm;
}

} // namespace drusk::bench
