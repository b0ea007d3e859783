// SPDX-License-Identifier: MIT
#pragma once
// The main dialog: the user names an MPEG audio file, reads the report of its frames
// and tag, edits the ID3v1 fields, and saves or removes the tag. Every command works on
// the file named in the path box at that moment, through a fresh CMpegAudioFile; Save
// and Remove write only a file that exists. Closing while the tag fields differ from
// what the last analysis showed asks first whether to save them.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "CodePage.h"
#include "Controls.h"
#include "NativeFileSystem.h"
#include "TagFields.h"
#include "Wnd.h"

class CTagToolDlg : public CDialog {
public:
    explicit CTagToolDlg(CWnd* pParent = nullptr);

    // The files the commands read and write: the platform's own unless a host (a test,
    // a benchmark) brings another. `files` must outlive the dialog's use of it.
    void UseFileSystem(AudioFileSystem& files) { m_pFiles = &files; }

    // The code page the tag's text is read and written in: the user's
    // (codepage::DefaultPageChoice) unless the program is told another. Set before the
    // dialog opens.
    void UseCodePage(codepage::Page page) { m_page = page; }
    codepage::Page CodePage() const { return m_page; }

    // A file to show as soon as the dialog opens (the one named on the command line):
    // OnInitDialog sets it as the path and analyses it, as Browse does. Empty: none.
    void SetFileToOpen(const std::string& path) { m_strFileToOpen = path; }

    CComboBox m_cbGenre;
    // The path as the file system names it, the report, and the tag's text fields as
    // bytes of the code page in use; the edits show them as text (TagText.h).
    std::string m_strFilePath;
    std::string m_strInfo;
    std::string m_strTitle;
    int m_nTrack;
    std::string m_strArtist;
    std::string m_strAlbum;
    std::string m_strComment;
    std::string m_strYear;
    HICON m_hIcon;

    // Command handlers; the message map routes the controls' notifications to them, and
    // the other handlers call OnChangeFilePath directly to show the file as it now is.
    void OnChangeFilePath();
    void OnBrowse();
    void OnSaveTag();
    void OnRemoveTag();
    // Files dropped on the dialog: the first one is opened as Browse opens a file.
    void OnDropFiles(HDROP hDropInfo);

    // The system menu's About command (any identifier from 16 to 31), else the default.
    void OnSysCommand(UINT nID, LPARAM lParam);
    // Draws the icon, centred, while the dialog is minimized.
    void OnPaint();
    HICON OnQueryDragIcon();

protected:
    BOOL OnInitDialog() override;
    // OK (and Return in a field), Esc and the close box: closed at once with nothing
    // edited, else only after the question whether to save.
    void OnOK() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange* pDX) override;
    const MessageMap* GetMessageMap() const override;

private:
    // The text field `field` between edit `id` and `member`: the member holds the tag's
    // bytes, the edit their text in the code page in use. Text the page cannot hold
    // leaves the member as it was and is kept aside for Save to refuse.
    void ExchangeTagText(CDataExchange* pDX, int id, TagField field, std::string& member);
    // What the keyboard may put into the tag's edits, from the field table.
    void InstallEditFilters();
    // Whether every text field fits the tag; if not, says which does not and why, and
    // puts the focus there.
    bool TagFitsOrSayWhy();
    bool HoldsUnheldText() const;
    void AddAboutCommand();
    void FillGenreList();
    void SelectGenre(int genre);
    int SelectedGenre() const;
    // The tag fields' members from the values, and back.
    void ShowTag(const TagValues& values);
    TagValues EditedTag() const;
    void OpenFile(const std::string& path);
    // Analyses the path of the last exchange into the report; `tag` gets the file's tag
    // as the fields show it, or empty fields for a path that does not open, and becomes
    // what closing compares the fields with. False when the path did not open.
    bool AnalyzeFile(TagValues& tag);
    // The save of the Save button; true when the tag was written.
    bool SaveTag();
    // Whether the dialog may close now: nothing `edited`, or the user's answer to the
    // question (No; Yes, once the save has succeeded).
    bool MayClose(bool edited);

    codepage::Page m_page;
    // The text of each field that the code page cannot hold, as its edit holds it, from
    // the last exchange; "" for one that it holds.
    std::array<std::string, kTextFieldCount> m_unheldText;
    std::vector<std::unique_ptr<CEditFilter>> m_editFilters;
    NativeFileSystem m_nativeFiles;
    AudioFileSystem* m_pFiles = &m_nativeFiles;
    std::string m_strFileToOpen;
    // The tag fields as the last analysis showed them; before the first, empty.
    TagValues m_loadedTag;
};
