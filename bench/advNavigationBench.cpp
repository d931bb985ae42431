// The navigation panel:
// - NavBuild: a navigation panel rebuilt from a file of 500 items (an
//   accordion page of 10 folds holding their trees, pictures, bold labels
//   and style bands), the panel laid out (goal: at most 200 ms);
// - NavBuild/ref: the same 500 items appended to one bare tree control from
//   the parsed file (the window library's floor, no goal);
// - NavBuildTree: the same file as one tree page (reported).
// Needs a display (Xvfb); run from resources/ (the pictures under ./res/).
#include <cstdio>
#include <fstream>

#include <benchmark/benchmark.h>
#include <wx/frame.h>
#include <wx/treectrl.h>
#include <wx/xml/xml.h>

#include "advContext.h"
#include "advPanelNavigation.h"
#include "advPanelNavigationPage.h"
#include "advTreeCtrl.h"
#include "benchGui.h"
#include "testTempFolder.h"

namespace
{
// Generates a navigation file, then times panels rebuilt from it against a bare wxTreeCtrl filled
// from the same file. Fixture writes the text from MakeFile once and shows a frame. Build places a
// BenchNavigation in that frame and calls Reload and Layout on each pass, with a flag choosing
// accordion or tree page. The reference parses the file and fills a new tree on each pass. main
// looks the timings up by their registered names.
const char* const kPictures[] = {"16x16_bib.png", "16x16_calend.png", "16x16_list.png", "16x16_user.png",
                                 "16x16_ranking.png"};

// 10 top-level items of 49 items each: 500 items in all.
std::string MakeFile()
{
    // The style band is declared before the items because they refer to it by name; it is not
    // itself an item, so it stays out of the count of 500.
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<list_item image=\"16x16_tree.png\">\n"
                      "  <style_band name=\"band\" image=\"16x16_tools.png\" bk_color_start=\"rgb 220 230 250\" "
                      "bk_color_end=\"rgb 170 190 230\" txt_color=\"rgb 12 22 144\"/>\n";
    for (int f = 0; f < 10; ++f)
    {
        xml += "  <item name=\"Dossier " + std::to_string(f) + "\" style_band=\"band\">\n";
        // Each folder holds 7 groups plus 7 * 6 = 42 leaves, which makes the 49 items below it.
        for (int g = 0; g < 7; ++g)
        {
            // The modulo keeps the index within the five pictures: groups 5 and 6 use pictures 0
            // and 1 again.
            xml += "    <item name=\"Groupe " + std::to_string(g) + "\" bold=\"true\" image=\"" + kPictures[g % 5] +
                   "\">\n";
            // The number is unique across the file because g stays below 7 and i below 6: f = 2, g
            // = 3, i = 4 gives "Liste 234".
            for (int i = 0; i < 6; ++i)
                xml += "      <item name=\"Liste " + std::to_string(f * 100 + g * 10 + i) + "\" image=\"" +
                       kPictures[i % 5] + "\"/>\n";
            xml += "    </item>\n";
        }
        xml += "  </item>\n";
    }
    return xml + "</list_item>\n";
}

class BenchNavigation : public advPanelNavigation
{
public:
    // The base constructor runs before m_file and m_accordion are set, so Load can rely on them
    // only once construction is complete. Build therefore starts loading with an explicit Reload.
    BenchNavigation(wxWindow* parent, const wxString& file, bool accordion)
        : advPanelNavigation(advContext().SetParent(parent), false), m_file(file), m_accordion(accordion)
    {
    }
    bool Load() override
    {
        // The counter belongs to the class, not to one panel, so without this reset its value
        // would carry over from one rebuild to the next.
        advTreeItemData::ResetCounter(0);
        if (!m_accordion)
        {
            auto* tree = new advPanelNavigationPageTree(advContext().SetParent(this));
            if (!tree->Load(m_file))
                return false;
            AddPage(tree, "Arbre", true);
            tree->ApplyExpand();
            return true;
        }
        auto* accordion = new advPanelNavigationPageAccordion(advContext().SetParent(this));
        if (!accordion->Load(m_file))
            return false;
        AddPage(accordion, "Dossiers", true);
        return true;
    }

private:
    wxString m_file;
    bool m_accordion;
};

// Keeps the folder, file and frame alive for a whole benchmark. Writing the file here leaves its
// generation out of the timed loops, while reading it stays inside them.
struct Fixture
{
    TempFolder folder{"rt-bench-nav"};
    wxString file;
    wxFrame* frame = nullptr;

    Fixture()
    {
        file = folder.Write("navigation.xml", MakeFile());
        frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(300, 700));
        frame->Show();
    }
    // Destroying the frame also destroys its child windows, which is why Build never deletes its
    // panel.
    ~Fixture() { frame->Destroy(); }
};

void Build(benchmark::State& state, bool accordion)
{
    Fixture fixture;
    auto* panel = new BenchNavigation(fixture.frame, fixture.file, accordion);
    // Gives the panel the frame's real client area, so that Layout has actual dimensions to work
    // with.
    panel->SetSize(fixture.frame->GetClientSize());
    for (auto _ : state)
    {
        // SkipWithError marks the run as failed and stops further passes, but does not leave the
        // function: Layout still runs for the current pass.
        if (!panel->Reload())
            state.SkipWithError("navigation file not loaded");
        panel->Layout();
    }
}

void NavBuild_ours(benchmark::State& state)
{
    Build(state, true);
}

void NavBuildTree_ours(benchmark::State& state)
{
    Build(state, false);
}

// Copies the items depth first: each one is appended before the recursion because its id is the
// parent for its children. Elements other than "item", such as the style band, are skipped along
// with anything below them.
void AppendFrom(wxTreeCtrl* tree, const wxTreeItemId& parent, wxXmlNode* node)
{
    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == "item")
            AppendFrom(tree, tree->AppendItem(parent, child->GetAttribute("name")), child);
}

void NavBuild_ref(benchmark::State& state)
{
    Fixture fixture;
    for (auto _ : state)
    {
        // Parsing stays inside the timed loop, so the reference also pays for reading the file on
        // every pass.
        wxXmlDocument document(fixture.file);
        auto* tree = new wxTreeCtrl(fixture.frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                    wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT);
        AppendFrom(tree, tree->AddRoot("root"), document.GetRoot());
        tree->ExpandAll();
        // A child window is deleted at once by Destroy, so this cost is timed and trees do not
        // pile up in the frame.
        tree->Destroy();
    }
}

// The names must match the strings main passes to Ms.
BENCHMARK(NavBuild_ours)->Name("NavBuild/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(NavBuild_ref)->Name("NavBuild/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(NavBuildTree_ours)->Name("NavBuildTree/ours")->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    using benchGui::Line;
    using benchGui::Ms;
    return benchGui::Main(argc, argv, "Navigation", [] {
        // The fixed 200 takes the place of a reference time, so a goal of 1 means at most 200 ms:
        // a build of 150 ms gives 0.75.
        Line("NavBuild: 500 items in ms / 200 ms", Ms("NavBuild/ours"), 200, 1);
        std::printf("  NavBuild: accordion %.2f ms, tree page %.2f ms, bare tree %.2f ms\n", Ms("NavBuild/ours"),
                    Ms("NavBuildTree/ours"), Ms("NavBuild/ref"));
    });
}
