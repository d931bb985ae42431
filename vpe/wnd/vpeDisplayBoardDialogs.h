// The two dialogs of a display board, laid out by the template panels
// "vpe_display_board_config" and "vpe_display_board_message" of
// "./res/res_chrono.xml". The configuration edits the board's node (matrix
// size, target, mode, running-time resolution, delays, block unit, finish
// option; the choice lists are the device script's tables "boardTarget",
// "boardMode", "boardOptionFinish"); the message edits a free message of
// several lines and three colours. "Valider" (5100) stores into the node and
// saves the settings; it is disabled when nothing could be stored (no node
// or no living script host for the configuration, no board or node for the
// message), and a device reload is queued, by the board once the dialog has
// returned, only after a store. Main thread only.
#pragma once

#include "advDialog.h"

class luaAppConsole;
class vpeDisplayBoard;
class wxXmlNode;

class vpeDisplayBoardConfig : public advDialog
{
public:
    // The context's parent: the board, or the script's window.
    vpeDisplayBoardConfig(const advContext& context, wxXmlNode* node, luaAppConsole* console);
    ~vpeDisplayBoardConfig() override;

    // Stores the fields, saves the settings, ends with 5100 and, under a
    // board in a docking frame with a bus, queues the device's reload.
    void OnValidate(wxCommandEvent& event);
    bool CanStore() const;
    // Validated with a store under a board: the board queues its device's
    // reload once the dialog has returned.
    bool WantsReload() const { return m_reload; }

private:
    void Fill();
    bool Store();
    // The script's array of {code, label} tables: labels into the combo, the
    // entry whose code is the node's value selected (else the first).
    void FillCodes(const char* control, const char* table, const char* attribute);
    void StoreCode(const char* control, const char* table, const char* attribute);

    wxXmlNode* m_node;
    luaAppConsole* m_console;
    bool m_reload = false;
};

class vpeDisplayBoardMessage : public advDialog
{
public:
    // The context's parent must be the board.
    explicit vpeDisplayBoardMessage(const advContext& context);
    ~vpeDisplayBoardMessage() override;

    // Stores the message and colours ("mode" = "message"), saves the
    // settings, then has the script show it (device reload, when the script
    // has "templateFieldsMsg") or writes it into the board and asks the
    // script to send every row; ends with 5100.
    void OnValidate(wxCommandEvent& event);
    bool CanStore() const;
    // The script shows the message: the board queues its device's reload
    // once the dialog has returned.
    bool WantsReload() const { return m_reload; }

private:
    vpeDisplayBoard* m_board;
    bool m_reload = false;
};
