// SPDX-License-Identifier: MIT
#include "DialogBenchmark.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>

#include "InfoReport.h"
#include "MpegAudioFile.h"
#include "Resource.h"
#include "TagToolApp.h"
#include "TagToolDlg.h"

namespace bench {
namespace {

// The path box holds `path` as if the user had typed it; each iteration is the handler
// that typing runs: read the controls, analyse, build the report, fill the controls.
// With `paint`, the events the handler leaves (the repaint of the changed controls) are
// processed too, so the time is that until the dialog shows the new report.
void BM_OnChangeFilePath(benchmark::State& state, const BenchFile& file, bool paint)
{
    CTagToolDlg dlg;
    dlg.Create();
    dlg.m_strFilePath = file.path;
    dlg.UpdateData(FALSE);
    QApplication::processEvents();

    for (auto _ : state) {
        dlg.OnChangeFilePath();
        if (paint)
            QApplication::processEvents();
    }

    CMpegAudioFile record("");
    const bool opened = record.Analyze(file.path);
    if (dlg.m_strInfo != BuildInfoReport(record, opened, file.path))
        state.SkipWithError("the dialog does not show the file's report");
}

}  // namespace

int RunWithDialogEnvironment(int argc, char** argv, int (*run)(int, char**))
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qtApp(argc, argv);
    CTagToolApp app;
    AfxNameApplication(app);
    return run(argc, argv);
}

void RegisterDialogBenchmark(const BenchFile& file)
{
    for (const bool paint : {false, true}) {
        const std::string name =
            std::string(paint ? "OnChangeFilePathAndPaint/" : "OnChangeFilePath/") + file.name;
        benchmark::RegisterBenchmark(name.c_str(), BM_OnChangeFilePath, file, paint)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Repetitions(15)
            ->ReportAggregatesOnly(true);
    }
}

}  // namespace bench
