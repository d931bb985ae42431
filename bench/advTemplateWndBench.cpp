// Window templates beside the same controls made and placed by hand:
// - Dialog200: a dialog template of 200 controls (text, spin and static
//   text in a 10 x 20 matrix) compiled, run and laid out, beside creating the
//   200 controls directly and sizing each (goal: at most 300 ms);
// - Relayout200: the same dialog laid out again after a resize, beside 200
//   direct SetSize calls (goal: at most 10 ms).
// Needs a display (Xvfb).
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "advContext.h"
#include "advControlsEntry.h"
#include "advDialog.h"
#include "advTemplate.h"
#include "benchGui.h"
#include "luaGraphics.h"
#include "luaTemplate.h"
#include "luaWnd.h"
#include "testTempFolder.h"

namespace
{
// 20 rows by 10 columns make the 200 controls. Cell names use a single letter per column, so
// kColumns has to stay within 26.
constexpr int kRows = 20;
constexpr int kColumns = 10;
// Indexed by (row + column) % 3, which gives 67 text, 67 spin and 66 static controls. The switch
// in Dialog200_ref follows the same order, so both sides build the same mix; change them together.
const char* const kKinds[] = {"textctrl", "spinctrl", "statictext"};

void InstallOnce()
{
    // The benchmark library may call a benchmark function several times while it settles on an
    // iteration count, so the flag keeps the installs to one run.
    static bool done = false;
    if (done)
        return;
    done = true;
    advContext::InitTables();
    advControlsEntry::RegisterConstruction();
    luaGraphics::Install();
    luaWnd::Install();
    luaTemplate::Install();
    advTemplate::Install();
    advTemplate::InitTables();
}

const wxString& TemplateFile()
{
    // Static, so the file is written on the first call only and the folder object lives as long as
    // the path handed out to later dialogs.
    static TempFolder folder;
    static wxString file;
    if (file.empty())
    {
        // The 24px rows match the 24 pixel height that the direct versions give their controls.
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root><panel name=\"d\">\n"
                          "<lua>template.AddColumn(nil, tpl, group, '1', " +
                          std::to_string(kColumns) + ")\ntemplate.AddRow(nil, tpl, group, '24px', " +
                          std::to_string(kRows) + ")</lua>\n";
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c)
            {
                const std::string name = "c" + std::to_string(r) + "_" + std::to_string(c);
                // Column letter followed by a row number counted from 1: r = 2, c = 3 gives cell
                // D3, name c2_3 and, as 5 % 3 is 2, a statictext.
                const std::string cell = std::string(1, static_cast<char>('A' + c)) + std::to_string(r + 1);
                xml += "<" + std::string(kKinds[(r + c) % 3]) + " name=\"" + name + "\" cell=\"" + cell +
                       "\" label=\"" + name + "\"/>\n";
            }
        xml += "</panel></root>\n";
        file = folder.Write("dialog200.xml", xml);
    }
    return file;
}

// Every caller has to end the dialog with Destroy. The 1000 pixel width is the one Dialog200_ref
// divides into columns.
advDialog* NewDialog()
{
    advContext context;
    context.SetSize(wxSize(1000, 600));
    return new advDialog(context);
}

advDialog* BuiltDialog()
{
    advDialog* dialog = NewDialog();
    // The path and the name "d" must match the root and panel elements written by TemplateFile.
    dialog->LoadTemplate(TemplateFile(), "root/panel", "name", "d");
    dialog->FitInside();
    return dialog;
}

void Dialog200_ours(benchmark::State& state)
{
    InstallOnce();
    {
        // An untimed trial build: a template that produced too few controls would otherwise show
        // up as a good time. It also gets the template file written before the loop starts.
        advDialog* check = BuiltDialog();
        const size_t count = check->GetTemplate(false)->GetObjectCount();
        check->Destroy();
        if (count != kRows * kColumns)
        {
            state.SkipWithError("the template did not build its 200 controls");
            return;
        }
    }
    for (auto _ : state)
    {
        advDialog* dialog = BuiltDialog();
        // Destroy only schedules a top-level window for deletion, and idle processing carries it
        // out. Running it here, with the clock stopped, keeps dead dialogs from piling up and
        // their cleanup out of the result.
        state.PauseTiming();
        dialog->Destroy();
        wxTheApp->ProcessIdle();
        state.ResumeTiming();
    }
}

void Dialog200_ref(benchmark::State& state)
{
    for (auto _ : state)
    {
        advDialog* dialog = NewDialog();
        const int width = 1000 / kColumns;
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c)
            {
                // The columns are 1000 / 10 = 100 pixels wide, and 20 rows of 24 take 480 of the
                // 600 pixels in height.
                const wxRect rect(c * width, r * 24, width, 24);
                wxWindow* w = nullptr;
                switch ((r + c) % 3)
                {
                case 0:
                    w = new wxTextCtrl(dialog, wxID_ANY);
                    break;
                case 1:
                    w = new wxSpinCtrl(dialog, wxID_ANY);
                    break;
                default:
                    w = new wxStaticText(dialog, wxID_ANY, "label");
                }
                w->SetSize(rect);
            }
        state.PauseTiming();
        dialog->Destroy();
        wxTheApp->ProcessIdle();
        state.ResumeTiming();
    }
}

void Relayout200_ours(benchmark::State& state)
{
    InstallOnce();
    advDialog* dialog = BuiltDialog();
    advTemplateConsole* layout = dialog->GetTemplate(false);
    int step = 0;
    for (auto _ : state)
    {
        ++step;
        // The width alternates between 1000 on odd steps and 900 on even ones, so every call after
        // the first has a new size to lay out.
        layout->FitInside(wxRect(0, 0, 900 + step % 2 * 100, 600), wxString(), true);
    }
    dialog->Destroy();
}

void Relayout200_ref(benchmark::State& state)
{
    advDialog* dialog = BuiltDialog();
    // The list is copied before timing starts; the windows in it still belong to the dialog.
    wxWindowList children = dialog->GetChildren();
    int step = 0;
    for (auto _ : state)
    {
        ++step;
        const int width = (900 + step % 2 * 100) / kColumns;
        int i = 0;
        for (wxWindow* w : children)
        {
            // The division must come before the multiplication to give whole rows: child 37 at
            // width 90 lands in column 7 and row 3, at x = 630 and y = 72.
            w->SetSize(wxRect(i % kColumns * width, i / kColumns * 24, width, 24), wxSIZE_AUTO);
            ++i;
        }
    }
    dialog->Destroy();
}

// Benchmarks run in the order registered, so in a full run Dialog200/ours has called InstallOnce
// before Relayout200/ref builds its dialog from the template.
BENCHMARK(Dialog200_ref)->Name("Dialog200/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(Dialog200_ours)->Name("Dialog200/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(Relayout200_ref)->Name("Relayout200/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(Relayout200_ours)->Name("Relayout200/ours")->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    using benchGui::Ms;
    return benchGui::Main(argc, argv, "Window templates", [] {
        // Results are looked up by name, so these strings must match the ones given to Name above.
        std::printf("  %-44s %7.2f ms  (goal <= 300 ms: %s)\n", "Dialog200/ours", Ms("Dialog200/ours"),
                    Ms("Dialog200/ours") <= 300 ? "met" : "NOT MET");
        std::printf("  %-44s %7.2f ms  (goal <= 10 ms: %s)\n", "Relayout200/ours", Ms("Relayout200/ours"),
                    Ms("Relayout200/ours") <= 10 ? "met" : "NOT MET");
        // Both reference times are divisors, so the ratios are printed only when each is above
        // zero.
        if (Ms("Dialog200/ref") > 0 && Ms("Relayout200/ref") > 0)
            std::printf("  ratios to the direct forms: build %.2fx, layout %.2fx\n",
                        Ms("Dialog200/ours") / Ms("Dialog200/ref"), Ms("Relayout200/ours") / Ms("Relayout200/ref"));
    });
}
