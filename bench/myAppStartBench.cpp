// Start-up of the program to its main window shown, on SQLite (the database
// already made by an earlier start), beside a bare application of the window
// library showing an empty frame. Each iteration starts a process (this
// binary as a child) that ends at the first idle moment after its window is
// shown; the times include starting and ending the process on both sides.
// Needs a display (Xvfb): without DISPLAY it says so and measures nothing.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/log.h>

#include "myApp.h"
#include "myAuiFrameMain.h"
#include "testTempFolder.h"

namespace
{
bool g_bare = false;

// The program, ending once its main window is shown.
class StartApp : public myApp
{
public:
    bool OnInit() override
    {
        delete wxLog::SetActiveTarget(new wxLogStderr);
        if (!myApp::OnInit())
            return false;
        CallAfter([this] {
            if (myAuiFrameMain* frame = GetFrameMain())
                frame->Close();
        });
        return true;
    }
};

// The floor: the window library's application with an empty frame.
class BareApp : public wxApp
{
public:
    bool OnInit() override
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "bare");
        frame->Show();
        frame->Maximize();
        CallAfter([frame] { frame->Close(); });
        return true;
    }
};

wxAppConsole* CreateApp()
{
    if (g_bare)
        return new BareApp;
    return new StartApp;
}

std::string g_self;
TempFolder* g_folder = nullptr;

bool RunChild(const char* mode)
{
    const pid_t pid = fork();
    if (pid == 0)
    {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        setenv("RACETIMING_DATA", g_folder->path.utf8_str(), 1);
        execl(g_self.c_str(), g_self.c_str(), "--child", mode, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void StartUp(benchmark::State& state, const char* mode)
{
    for (auto _ : state)
        if (!RunChild(mode))
        {
            state.SkipWithError("the child did not start and stop");
            return;
        }
}

void StartUpOurs(benchmark::State& state) { StartUp(state, "program"); }
void StartUpRef(benchmark::State& state) { StartUp(state, "bare"); }

// A program folder: the program's resources and the shipped settings.
void MakeFolder(const TempFolder& folder, const wxString& resources)
{
    wxFileName::Mkdir(folder.File("database"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    for (const char* item : {"res", "fr", "database/sqlite", "database/reference.sql", "Tornbek.xml", "Tornbek.ini"})
        if (symlink((resources + "/" + item).utf8_str(), folder.File(item).utf8_str()) != 0)
            std::fprintf(stderr, "cannot link %s\n", item);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && std::string(argv[1]) == "--child")
    {
        g_bare = std::string(argv[2]) == "bare";
        wxApp::SetInitializerFunction(CreateApp);
        char* arguments[] = {argv[0], nullptr};
        int count = 1;
        return g_bare ? wxEntry(count, arguments) : myApp::Main(count, arguments);
    }
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
    {
        std::printf("DISPLAY is not set: start-up not measured (run under Xvfb)\n");
        return 0;
    }
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
        return 1;
    g_self = self;
    TempFolder folder("rt-bench-start");
    g_folder = &folder;
    MakeFolder(folder, wxGetCwd());
    // The first start makes the database; it is not measured.
    if (!RunChild("program"))
    {
        std::printf("the program did not start on %s\n", static_cast<const char*>(folder.path.utf8_str()));
        return 1;
    }
    benchmark::RegisterBenchmark("StartUp/ours", StartUpOurs)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
    benchmark::RegisterBenchmark("StartUp/ref", StartUpRef)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
    benchmark::Initialize(&argc, argv);
    struct Reporter : benchmark::ConsoleReporter
    {
        void ReportRuns(const std::vector<Run>& runs) override
        {
            ConsoleReporter::ReportRuns(runs);
            for (const Run& r : runs)
            {
                const std::string name = r.run_name.function_name;
                const double ms = r.GetAdjustedRealTime();
                if (name == "StartUp/ours")
                    ours = ms;
                else if (name == "StartUp/ref")
                    ref = ms;
            }
        }
        double ours = 0, ref = 0;
    } ratio;
    benchmark::RunSpecifiedBenchmarks(&ratio);
    benchmark::Shutdown();
    if (ratio.ours > 0 && ratio.ref > 0)
        std::printf("\nStart-up to the main window: %.0f ms (goal <= 2000 ms: %s), bare frame %.0f ms, ratio %.2fx\n",
                    ratio.ours, ratio.ours <= 2000 ? "met" : "NOT MET", ratio.ref, ratio.ours / ratio.ref);
    return 0;
}
