// The LED board: glyph tables, text in the three fonts with the symbol
// shapes, images, marquees of child matrices, and the window that shows it.
#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

#include "advContext.h"
#include "advLedMatrix.h"
#include "myLibraries.h"
#include "testSupport.h"
#include "testGuiPump.h"

namespace
{
const wxColour LED_RED(255, 0, 0);
const wxColour LED_GREEN(0, 255, 0);

std::vector<int> LedBytes(advLedMatrix::Font font, int code, int count)
{
    const unsigned char* glyph = advLedMatrix::GetGlyph(font, code);
    return glyph ? std::vector<int>(glyph, glyph + count) : std::vector<int>();
}

// The lit LEDs of a matrix as a picture, one text per row.
std::vector<std::string> LedPicture(const advLedMatrix& m)
{
    std::vector<std::string> rows;
    for (int y = 0; y < m.GetRows(); ++y)
    {
        std::string row;
        for (int x = 0; x < m.GetColumns(); ++x)
            row += m.GetPixels()[static_cast<size_t>(x + y * m.GetColumns())] == *wxBLACK ? '.' : '#';
        rows.push_back(row);
    }
    return rows;
}

// The columns first .. first + count - 1 of a picture.
std::vector<std::string> LedColumns(const std::vector<std::string>& picture, int first, int count)
{
    std::vector<std::string> out;
    for (const std::string& row : picture)
        out.push_back(row.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
    return out;
}

std::vector<std::string> LedDrawn(advLedMatrix::Font font, const wxString& text, bool symbol, int rows = 8,
                               int columns = 64)
{
    advLedMatrix m(rows, columns);
    m.DrawText(font, text, LED_RED, 0, 0, symbol, false);
    return LedPicture(m);
}
} // namespace

TEST(LedMatrixFonts, SampleRowsAndPrintableRange)
{
    using M = advLedMatrix;
    EXPECT_EQ(LedBytes(M::FONT_SMALL, 'A', 5), (std::vector<int>{0x04, 0x0A, 0x0E, 0x0A, 0x0A}));
    EXPECT_EQ(LedBytes(M::FONT_SMALL, '1', 5), (std::vector<int>{0x02, 0x06, 0x02, 0x02, 0x02}));
    EXPECT_EQ(LedBytes(M::FONT_MEDIUM, 'A', 5), (std::vector<int>{0x7E, 0x11, 0x11, 0x11, 0x7E}));
    EXPECT_EQ(LedBytes(M::FONT_MEDIUM, '1', 5), (std::vector<int>{0x00, 0x42, 0x7F, 0x40, 0x00}));
    EXPECT_EQ(LedBytes(M::FONT_LARGE, 'A', 8), (std::vector<int>{0x0C, 0x1E, 0x33, 0x33, 0x3F, 0x33, 0x33, 0x00}));
    EXPECT_EQ(LedBytes(M::FONT_LARGE, '1', 8), (std::vector<int>{0x0C, 0x0E, 0x0C, 0x0C, 0x0C, 0x0C, 0x3F, 0x00}));
    for (int code = 0; code < 128; ++code)
    {
        const bool printable = code >= 32 && code <= 126;
        EXPECT_EQ(M::GetGlyph(M::FONT_SMALL, code) != nullptr, printable) << code;
        EXPECT_EQ(M::GetGlyph(M::FONT_MEDIUM, code) != nullptr, printable) << code;
        const std::vector<int> large = LedBytes(M::FONT_LARGE, code, 8);
        ASSERT_EQ(large.size(), 8u);
        EXPECT_EQ(large[7], 0) << code;
        int lit = 0;
        for (int b : large)
        {
            EXPECT_EQ(b & 0x80, 0) << code;
            lit |= b;
        }
        // Every printable character but the blank has a glyph in each font.
        EXPECT_EQ(lit != 0, printable && code != ' ') << code;
        if (printable)
        {
            int small = 0, medium = 0;
            for (int b : LedBytes(M::FONT_SMALL, code, 5))
                small |= b;
            for (int b : LedBytes(M::FONT_MEDIUM, code, 5))
                medium |= b;
            EXPECT_EQ(small & ~0x0F, 0) << code;
            EXPECT_EQ(medium & ~0x7F, 0) << code;
            EXPECT_EQ(small != 0 && medium != 0, code != ' ') << code;
        }
    }
}

TEST(LedMatrixText, AdvancesSymbolsAndCharactersOutsideTheRange)
{
    using M = advLedMatrix;
    const auto three = LedColumns(LedDrawn(M::FONT_MEDIUM, "3", false), 0, 6);
    // Symbol mode: 12:30 advances 6, 6, 2, 6, 6; the colon is two LEDs.
    const auto clock = LedDrawn(M::FONT_MEDIUM, "12:30", true);
    EXPECT_EQ(LedColumns(clock, 14, 6), three);
    EXPECT_EQ(LedColumns(clock, 12, 2), (std::vector<std::string>{"..", "..", "..", "..", "#.", "#.", "..", ".."}));
    // Without it the colon comes from the table and advances 6.
    EXPECT_EQ(LedColumns(LedDrawn(M::FONT_MEDIUM, "12:30", false), 18, 6), three);

    // A control character: skipped without a gap (small), an empty cell (large).
    EXPECT_EQ(LedDrawn(M::FONT_SMALL, wxString("A") + wxUniChar(1) + "B", false), LedDrawn(M::FONT_SMALL, "AB", false));
    EXPECT_EQ(LedColumns(LedDrawn(M::FONT_LARGE, wxString("A") + wxUniChar(1) + "B", false), 16, 8),
              LedColumns(LedDrawn(M::FONT_LARGE, "B", false), 0, 8));
    // A character without ASCII form is "_": a 1-LED gap in symbol mode,
    // else the underscore glyph.
    EXPECT_EQ(LedColumns(LedDrawn(M::FONT_MEDIUM, L"AéB", true), 7, 6), LedColumns(LedDrawn(M::FONT_MEDIUM, "B", false), 0, 6));
    EXPECT_EQ(LedColumns(LedDrawn(M::FONT_MEDIUM, L"AéB", false), 6, 12),
              LedColumns(LedDrawn(M::FONT_MEDIUM, "_B", false), 0, 12));

    // The shapes, at their rows for each font.
    EXPECT_EQ(LedColumns(LedDrawn(M::FONT_SMALL, "+-.", true, 5), 0, 10),
              (std::vector<std::string>{"..........", ".#........", "###.###...", ".#........", "........#."}));
    EXPECT_EQ(LedColumns(LedDrawn(M::FONT_LARGE, "[]", true), 0, 4),
              (std::vector<std::string>{"####", "#..#", "#..#", "#..#", "#..#", "#..#", "#..#", "####"}));
    EXPECT_EQ(LedColumns(LedDrawn(M::FONT_SMALL, "[", true, 5), 0, 2),
              (std::vector<std::string>{"##", "#.", "#.", "#.", "##"}));
}

TEST(LedMatrixText, UnlitLedsAndImages)
{
    wxImage image(4, 4);
    image.SetRGB(wxRect(0, 0, 4, 4), 0, 255, 0);
    advLedMatrix m(8, 8);
    m.DrawImage(image, 1, 1);
    EXPECT_EQ(m.GetPixel(1, 1), LED_GREEN);
    EXPECT_EQ(m.GetPixel(4, 4), LED_GREEN);
    EXPECT_EQ(m.GetPixel(5, 5), *wxBLACK);
    m.DrawImage(wxImage(), 0, 0); // nothing, no failure

    // Small "1" has column 0 unlit in every row: the image stays there.
    m.DrawTextSmall("1", LED_RED, 1, 1, false, false);
    EXPECT_EQ(m.GetPixel(1, 1), LED_GREEN);
    EXPECT_EQ(m.GetPixel(3, 1), LED_RED);
    m.DrawTextSmall("1", LED_RED, 1, 1, false, true);
    EXPECT_EQ(m.GetPixel(1, 1), *wxBLACK);

    wxBitmap bitmap(image);
    advLedMatrix block(20, 20);
    block.DrawBitmapBlock(bitmap, 2, 3);
    EXPECT_EQ(block.GetPixel(2, 3), LED_GREEN);
    EXPECT_EQ(block.GetPixel(5, 6), LED_GREEN);
    EXPECT_EQ(block.GetPixel(6, 6), *wxBLACK);
}

TEST(LedMatrixModel, PixelsResizeAndChecks)
{
    advLedMatrix m(2, 3);
    m.SetPixel(LED_RED, 2, 0);
    m.SetPixel(LED_GREEN, 0, 1);
    AssertCounter counter;
    m.SetPixel(LED_RED, 3, 0);
    EXPECT_EQ(m.GetPixel(0, 2), *wxBLACK);
    EXPECT_EQ(counter.Count(), 2);
    // Same LED count, other shape: the colours keep their row order.
    m.Resize(3, 2);
    EXPECT_EQ(m.GetPixel(0, 1), LED_RED);
    EXPECT_EQ(m.GetPixel(1, 1), LED_GREEN);
    m.Resize(4, 2);
    EXPECT_EQ(m.GetPixels().size(), 8u);
    EXPECT_EQ(m.GetPixel(1, 3), *wxBLACK);

    AssertCounter childChecks;
    advLedMatrix* child = m.AddTextChild("AB", LED_RED, wxRect(0, 0, 2, 7));
    EXPECT_EQ(childChecks.Count(), 1);
    EXPECT_EQ(child->GetColumns(), 16);
    EXPECT_EQ(child->GetParent(), &m);
    EXPECT_EQ(m.GetChild(0), child);
    EXPECT_EQ(m.GetChild(1), nullptr);
    m.DeleteChildren();
    EXPECT_EQ(m.GetChildCount(), 0);
}

TEST(LedMatrixModel, MarqueesWrap)
{
    advLedMatrix board(8, 96);
    advLedMatrix* text = board.AddTextChild("Bonjour Monde", LED_RED, wxRect(0, 0, 96, 8));
    ASSERT_EQ(text->GetColumns(), 104);
    const auto source = LedPicture(*text);
    AssertCounter counter;
    board.ScrollHorizontal(text, 1);
    EXPECT_EQ(LedPicture(board), LedColumns(source, 0, 96));
    board.ScrollHorizontal(text, 1);
    EXPECT_EQ(LedPicture(board), LedColumns(source, 1, 96)); // moved one LED left
    for (int i = 2; i < 104; ++i)
        board.ScrollHorizontal(text, 1);
    EXPECT_EQ(text->GetScrollOffset(), 0);
    // Wrapping inside the placement: column 96 - 10 shows source column 0.
    text->SetScrollOffset(10);
    board.ScrollHorizontal(text, -1);
    EXPECT_EQ(LedColumns(LedPicture(board), 94, 1), LedColumns(source, 0, 1));
    EXPECT_EQ(text->GetScrollOffset(), 9);
    text->SetScrollOffset(0);
    board.ScrollHorizontal(text, -1);
    EXPECT_EQ(text->GetScrollOffset(), 103);
    EXPECT_EQ(counter.Count(), 0);

    // Vertical: rows scroll up through a placement as high as the board.
    advLedMatrix column(8, 8);
    advLedMatrix* tall = column.AddChild(16, 8, wxRect(0, 0, 8, 8));
    tall->SetPixel(LED_GREEN, 3, 9);
    tall->SetScrollOffset(2);
    column.ScrollVertical(tall, 1);
    EXPECT_EQ(column.GetPixel(3, 7), LED_GREEN);
    EXPECT_EQ(tall->GetScrollOffset(), 3);
    column.ScrollVertical(nullptr, 1); // nothing
}

TEST(LedMatrixWindow, BoardDrawnAndMarqueeOnTimers)
{
    // The board's picture on a bitmap: grey frame, 5 x 5 LEDs 7 pixels apart.
    advLedMatrix small(2, 3);
    small.SetPixel(LED_RED, 1, 1);
    wxBitmap bitmap(40, 30);
    {
        wxMemoryDC dc(bitmap);
        advLedWnd::DrawBoard(dc, small, wxSize(40, 30));
    }
    const wxImage image = bitmap.ConvertToImage();
    auto colourAt = [&image](int x, int y) {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    };
    EXPECT_EQ(advLedWnd::LedRect(1, 1), wxRect(9, 9, 5, 5));
    EXPECT_EQ(advLedWnd::BoardSize(3, 2), wxSize(23, 16));
    EXPECT_EQ(colourAt(11, 11), LED_RED);
    EXPECT_EQ(colourAt(3, 3), *wxBLACK);
    EXPECT_EQ(colourAt(0, 0), wxGREY_BRUSH->GetColour());
    EXPECT_EQ(colourAt(7, 3), wxGREY_BRUSH->GetColour()); // the gap between two LEDs
    EXPECT_EQ(colourAt(30, 25), *wxWHITE);

    // The window: a marquee scrolled by the matrix's timer, drawn by the window's.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "led", wxDefaultPosition, wxSize(400, 200));
    // Made by its kind from a construction record, as templates and scripts do.
    myLibraries::Install({"adv_gui"});
    auto* wnd = dynamic_cast<advLedWnd*>(advContext::NewByKind("ledwnd"));
    ASSERT_NE(wnd, nullptr);
    ASSERT_TRUE(advContext().SetParent(frame).SetSize(wxSize(300, 100)).CreateWindow(wnd));
    frame->Show();
    advLedMatrix* board = wnd->CreateMatrix(8, 32);
    EXPECT_EQ(wnd->GetName(), "advLedWnd");
    advLedMatrix* text = board->AddTextChild("12:34:56", LED_GREEN, wxRect(0, 0, 32, 8));
    text->StartScrollLeft(wnd, 5);
    wnd->StartRefresh(50);
    wnd->Refresh();
    EXPECT_TRUE(PumpUntil([text] { return text->GetScrollOffset() >= 3; }, 10));
    EXPECT_TRUE(text->IsScrolling());
    board->DeleteChildren(); // stops the child's timer
    wnd->SetMatrix(new advLedMatrix(4, 4), true);
    EXPECT_EQ(wnd->GetMatrix()->GetRows(), 4);
    frame->Destroy();
    PumpUntil([] { return false; }, 0);
}
