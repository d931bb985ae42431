// A timing frame for the order panes' tests: the timing window's run and
// answers (chronoRunWindow on a real competition database) bound on the
// frame's bus, the frame's result hooks going to it as the timing window's
// do, and every key sent kept with a copy of its record.
#pragma once

#include <memory>
#include <set>

#include "advContext.h"
#include "advNotificationServer.h"
#include "chronoAuiFrame.h"
#include "chronoNotify.h"
#include "chronoRunWindow.h"
#include "../run/chronoSentRecords.h"
#include "luaTable.h"
#include "myBase.h"
#include "sqlTable.h"

// Puts a chronoRunWindow to work inside a plain docking frame, so that a pane under test sends its
// requests on the frame's bus and gets answers computed from a database. The constructor loads the
// run first, then starts the record keeping and binds the window's answers. Ranking calls made on
// the frame are passed on to the window or its engine. In the other direction the window calls
// back through the two host interfaces, where the frame gives empty or false answers about
// broadcasts and passage panes.
class chronoOrderTestFrame : public chronoAuiFrame,
                             public chronoSentRecords,
                             public chronoRunWindowHost,
                             public chronoRunHost
{
public:
    chronoOrderTestFrame(myBase& source, int event, int run, int mode = MODE_STD)
        : chronoAuiFrame(Context(), mode), window(GetNotificationServer(), this, this, mode)
    {
        // The window gets a myBase of its own, built from the caller's and owned through the
        // unique_ptr. ReloadRun takes no arguments, so the base and the codes must be set before
        // it.
        window.SetOwnBase(std::make_unique<myBase>(source));
        window.SetCodes(event, run);
        window.ReloadRun();
        window.ReadNbTir();
        // Record keeping starts after the loading above, so the kept list begins with what the
        // test triggers.
        Listen(*GetNotificationServer(), this);
        window.BindNotifications(*GetNotificationServer(), this, nullptr);
    }

    sqlTable& Ranking() { return *window.GetRankingTable(); }
    // The ranking row of a bib in the window's table.
    int RowOf(const wxString& bib) { return Ranking().GetIndexRowByName("Dossard", bib); }
    void SetCell(const wxString& bib, const wxString& column, int32_t value)
    {
        // -1 means no value here: it clears the cell to null instead of storing a number, while 0
        // is written as a real value.
        if (value == -1)
            Ranking().SetCellNullByName(column, RowOf(bib));
        else
            Ranking().SetCellIntByName(column, RowOf(bib), value);
    }

    // ---- the timing frame's hooks, as the timing window has them ----
    myBase* GetBase() const override { return window.GetBase(); }
    bool IsNoWrite() const override { return window.GetBase() && window.GetBase()->IsNoWrite(); }
    bool SetRankingFinishTime(sqlTable* table, int row, luaTable& record, const sqlTable* medals,
                              const wxString& discipline) override
    {
        return window.SetRankingFinishTime(table, row, record, medals, discipline);
    }
    bool SetRankingInterTime(sqlTable* table, int row, luaTable& record) override
    {
        return window.SetRankingInterTime(table, row, record);
    }
    bool SetInterTime(sqlTable* table, int row, luaTable& record) override
    {
        return window.GetEngine().SetInterTime(table, row, record);
    }
    bool SetLapTime(sqlTable* table, int passage, int lap, int row, int32_t time) override
    {
        return window.GetEngine().SetLapTime(table, passage, lap, row, time);
    }
    bool ComputeMedals(sqlTable* table, int run, int32_t baseTime, const sqlTable* medals,
                       const wxString& discipline) override
    {
        return window.ComputeMedals(table, run, baseTime, medals, discipline);
    }
    wxString GetFormatChrono() const override { return window.GetBase()->GetFormatChrono(); }
    // The frame's message lines go to the test's sink when it gives one.
    advMessage* GetNotificationMessage() override
    {
        return messages ? messages : chronoAuiFrame::GetNotificationMessage();
    }
    // Not owned: the test keeps the sink alive while it is set. Through GetSink it also receives
    // the window's lines.
    advMessage* messages = nullptr;

    // ---- chronoRunWindowHost ----
    wxString GetOwnSignature() override { return advNotificationServer::MakeSignature(this); }
    bool IsOwnSender(const wxString&) override { return true; }
    bool ForwardPassageInsert(luaTable*) override { return false; }
    bool ForwardPassageUpdate(luaTable*) override { return false; }
    void ForwardToRankingPanes(const wxString&, luaTable*) override {}
    void ApplyNbInter(int) override {}
    wxString GetCodeEcoleQRX() override { return wxString(); }
    wxString GetSignatureEcoleQRX() override { return wxString(); }
    bool IsRemoteCommand() override { return false; }
    advMessage* GetSink() override { return GetNotificationMessage(); }

    // ---- chronoRunHost ----
    int32_t GetClockOffset() override { return chronoAuiFrame::GetClockOffset(); }
    // The qualified call is needed: an unqualified GetBibCountMax would find this override again
    // and never return.
    int GetBibCountMax(int passage) override { return chronoAuiFrame::GetBibCountMax(passage); }
    bool HasBroadcast() override { return false; }
    void SendBroadcast(luaTable&) override {}
    bool HasPassagePane(int) override { return false; }
    bool GetLastBibRow(int, wxString&, int32_t&, int32_t&) override { return false; }
    void SetParallelResult(int, const wxString&, int) override {}
    void SetParallelTime(int, const wxString&) override {}
    void PutBibInCombo(int, const wxString&, bool) override {}
    bool CancelBib(int, const wxString&) override { return false; }
    void ReloadPanels() override {}
    void SetTitle(const wxString& title) override { chronoAuiFrame::SetTitle(title); }

    // Built after the chronoAuiFrame base, whose bus it receives, and destroyed before it.
    chronoRunWindow window;

private:
    // Static because the constructor calls it for the argument of a base class, before the object
    // itself is built.
    static advContext Context()
    {
        advContext context;
        context.SetLabel(L"Chronométrage").SetSize(wxSize(1000, 700));
        return context;
    }
};
