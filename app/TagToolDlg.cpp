// SPDX-License-Identifier: MIT
#include "TagToolDlg.h"

#include <iterator>

#include "AboutDlg.h"
#include "DefaultCodePage.h"
#include "Genres.h"
#include "InfoReport.h"
#include "MpegAudioFile.h"
#include "Resource.h"
#include "TagText.h"
#include "WinApp.h"

namespace {

constexpr const char* kOpenHint = "Open an MP3 file to see its information.";
constexpr const char* kWriteError = "*Error* while writing the ID3... oops :(";
constexpr const char* kRemoveQuestion = "Are you sure you want to permanently delete the ID3v1??";
constexpr const char* kSaveQuestionStart = "Save the changes to the tag of ";
constexpr const char* kSaveQuestionEnd = "?";
constexpr const char* kFileFilter = "MP3's (*.mp3)|*.mp3|All Files (*.*)|*.*||";

// The dialog's member and edit for each text field of the tag, in the field table's
// order.
struct TextFieldMember {
    TagField field;
    std::string CTagToolDlg::*member;
    int id;
};
constexpr TextFieldMember kTextFieldMembers[] = {
    {TagField::Title, &CTagToolDlg::m_strTitle, IDC_TITLE},
    {TagField::Artist, &CTagToolDlg::m_strArtist, IDC_ARTIST},
    {TagField::Album, &CTagToolDlg::m_strAlbum, IDC_ALBUM},
    {TagField::Year, &CTagToolDlg::m_strYear, IDC_YEAR},
    {TagField::Comment, &CTagToolDlg::m_strComment, IDC_COMMENT},
};
static_assert(std::size(kTextFieldMembers) == kTextFieldCount);

constexpr bool RowsFollowTheFieldTable()
{
    for (std::size_t i = 0; i < kTextFieldCount; ++i) {
        if (kTextFieldMembers[i].field != kTextFields[i])
            return false;
    }
    return true;
}
static_assert(RowsFollowTheFieldTable(), "a row's place is its field's index");

// The genre as the list shows it: its own item, else (none, or a byte past the list's
// end) the empty item, which saves as none.
int ListedGenre(int genre)
{
    return genre >= 0 && genre < g_genreCount ? genre : GENRE_NONE;
}

// Save and Remove change a file that exists and never make one: a path that names no
// file is most often a typing error, and a file holding only a tag, or nothing, is
// nobody's wish.
TagWriteOptions ExistingFileOnly()
{
    TagWriteOptions options;
    options.createMissing = false;
    return options;
}

}  // namespace

CTagToolDlg::CTagToolDlg(CWnd* pParent)
    : CDialog(IDD_MAIN_DIALOG, pParent),
      m_nTrack(0),
      m_hIcon(AfxGetApp() != nullptr ? AfxGetApp()->LoadIcon(IDR_MAINFRAME)
                                     : AfxGetResources().FindIcon(IDR_MAINFRAME)),
      m_page(codepage::DefaultPageChoice().page)
{
}

const MessageMap* CTagToolDlg::GetMessageMap() const
{
    static const MessageMapEntry kEntries[] = {
        MapSysCommand(&CTagToolDlg::OnSysCommand),
        MapPaint(&CTagToolDlg::OnPaint),
        MapQueryDragIcon(&CTagToolDlg::OnQueryDragIcon),
        MapClicked(IDC_BROWSE, &CTagToolDlg::OnBrowse),
        MapEditChange(IDC_FILE_PATH, &CTagToolDlg::OnChangeFilePath),
        MapClicked(IDC_SAVE_TAG, &CTagToolDlg::OnSaveTag),
        MapClicked(IDC_REMOVE_TAG, &CTagToolDlg::OnRemoveTag),
        MapDropFiles(&CTagToolDlg::OnDropFiles),
    };
    static const MessageMap kMap{CDialog::GetMessageMap(), kEntries, std::size(kEntries)};
    return &kMap;
}

void CTagToolDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_GENRE, m_cbGenre);
    DDX_Text(pDX, IDC_FILE_PATH, m_strFilePath);
    DDX_Text(pDX, IDC_INFO, m_strInfo);
    ExchangeTagText(pDX, IDC_TITLE, TagField::Title, m_strTitle);
    DDX_Text(pDX, IDC_TRACK, m_nTrack);
    ExchangeTagText(pDX, IDC_ARTIST, TagField::Artist, m_strArtist);
    ExchangeTagText(pDX, IDC_ALBUM, TagField::Album, m_strAlbum);
    ExchangeTagText(pDX, IDC_COMMENT, TagField::Comment, m_strComment);
    ExchangeTagText(pDX, IDC_YEAR, TagField::Year, m_strYear);
}

void CTagToolDlg::ExchangeTagText(CDataExchange* pDX, int id, TagField field, std::string& member)
{
    if (pDX->Failed())
        return;
    std::string& unheld = m_unheldText[IndexOf(field)];
    if (!pDX->m_bSaveAndValidate) {
        std::string text = codepage::ToUtf8(m_page, member);
        DDX_Text(pDX, id, text);
        unheld.clear();
        return;
    }
    std::string text;
    DDX_Text(pDX, id, text);
    std::string bytes;
    if (codepage::FromUtf8(m_page, text, bytes)) {
        member = bytes;
        unheld.clear();
    } else {
        unheld = text;
    }
}

bool CTagToolDlg::HoldsUnheldText() const
{
    for (const std::string& text : m_unheldText) {
        if (!text.empty())
            return true;
    }
    return false;
}

void CTagToolDlg::InstallEditFilters()
{
    m_editFilters.clear();
    // The comment's width follows the track box as the user types.
    const auto trackShown = [this] { return TrackShown(GetDlgItemText(IDC_TRACK)); };
    for (const TextFieldMember& text : kTextFieldMembers) {
        m_editFilters.push_back(std::make_unique<CTagTextFilter>(m_page, text.field, trackShown));
        SetEditFilter(text.id, m_editFilters.back().get());
    }
    m_editFilters.push_back(std::make_unique<CTrackFilter>());
    SetEditFilter(IDC_TRACK, m_editFilters.back().get());
}

bool CTagToolDlg::TagFitsOrSayWhy()
{
    for (const TextFieldMember& text : kTextFieldMembers) {
        const std::string& unheld = m_unheldText[IndexOf(text.field)];
        const std::string shown =
            unheld.empty() ? codepage::ToUtf8(m_page, this->*text.member) : unheld;
        const TextFit fit = FitOf(m_page, text.field, m_nTrack, shown);
        if (fit.verdict == TextFit::Verdict::Fits)
            continue;
        AfxMessageBox(NotSavedMessage(m_page, text.field, shown, fit), MB_OK | MB_ICONEXCLAMATION);
        GotoDlgCtrl(text.id);
        return false;
    }
    return true;
}

BOOL CTagToolDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    InstallEditFilters();

    AddAboutCommand();
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    m_strInfo = kOpenHint;
    UpdateData(FALSE);

    FillGenreList();

    DragAcceptFiles();
    if (!m_strFileToOpen.empty())
        OpenFile(m_strFileToOpen);
    return TRUE;
}

void CTagToolDlg::AddAboutCommand()
{
    // System commands keep their low four bits clear and stay below 0xF000.
    static_assert((IDM_ABOUTBOX & 0xFFF0) == IDM_ABOUTBOX && IDM_ABOUTBOX < 0xF000);

    CMenu* pSysMenu = GetSystemMenu(FALSE);
    if (pSysMenu == nullptr)
        return;
    const std::string strAboutMenu = AfxLoadString(IDS_ABOUTBOX);
    if (strAboutMenu.empty())
        return;
    pSysMenu->AppendMenu(MF_SEPARATOR);
    pSysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, strAboutMenu);
}

void CTagToolDlg::OnSysCommand(UINT nID, LPARAM lParam)
{
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg dlgAbout;
        dlgAbout.DoModal();
        return;
    }
    CDialog::OnSysCommand(nID, lParam);
}

void CTagToolDlg::OnPaint()
{
    if (!IsIconic()) {
        CDialog::OnPaint();
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);

    // Centred in the client rectangle; the division truncates toward zero.
    const int cxIcon = GetSystemMetrics(SM_CXICON);
    const int cyIcon = GetSystemMetrics(SM_CYICON);
    CRect rect;
    GetClientRect(&rect);
    const int x = (rect.Width() - cxIcon + 1) / 2;
    const int y = (rect.Height() - cyIcon + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
}

HICON CTagToolDlg::OnQueryDragIcon()
{
    return m_hIcon;
}

void CTagToolDlg::FillGenreList()
{
    // Item 0 is "no genre", so item k is genre k - 1.
    m_cbGenre.AddString("");
    for (int i = 0; i < g_genreCount; ++i)
        m_cbGenre.AddString(g_genreNames[i]);
}

void CTagToolDlg::SelectGenre(int genre)
{
    const int listed = ListedGenre(genre);
    m_cbGenre.SetCurSel(listed == GENRE_NONE ? 0 : listed + 1);
}

int CTagToolDlg::SelectedGenre() const
{
    const int item = m_cbGenre.GetCurSel();
    return item >= 1 ? item - 1 : GENRE_NONE;
}

void CTagToolDlg::ShowTag(const TagValues& values)
{
    for (const TextFieldMember& text : kTextFieldMembers)
        this->*text.member = values.Text(text.field);
    m_unheldText = {};
    m_nTrack = values.track;
    SelectGenre(values.genre);
}

TagValues CTagToolDlg::EditedTag() const
{
    TagValues values;
    for (const TextFieldMember& text : kTextFieldMembers)
        values.Text(text.field) = this->*text.member;
    values.track = m_nTrack;
    values.genre = SelectedGenre();
    return values;
}

bool CTagToolDlg::AnalyzeFile(TagValues& tag)
{
    CMpegAudioFile file("");
    bool opened = false;
    {
        CWaitCursor wait;
        opened = file.Analyze(m_strFilePath, *m_pFiles);
    }
    tag = opened ? file.GetTagValues() : TagValues{};
    tag.genre = ListedGenre(tag.genre);
    m_loadedTag = tag;
    m_strInfo = BuildInfoReport(file, opened, m_strFilePath);
    return opened;
}

void CTagToolDlg::OnChangeFilePath()
{
    if (!UpdateData(TRUE))
        return;

    TagValues tag;
    const bool opened = AnalyzeFile(tag);
    ShowTag(tag);
    if (!opened)
        m_cbGenre.SetCurSel(-1);  // no item at all, not the empty genre

    // Writing the path back raises no second analysis: the exchange holds notifications.
    UpdateData(FALSE);
}

void CTagToolDlg::OnBrowse()
{
    CFileDialog dialog(TRUE, "mp3", nullptr, OFN_HIDEREADONLY, kFileFilter, this);
    if (dialog.DoModal() != IDOK)
        return;
    OpenFile(dialog.GetPathName());
}

void CTagToolDlg::OnDropFiles(HDROP hDropInfo)
{
    std::string path;
    const bool any = DragQueryFile(hDropInfo, 0xFFFFFFFF, nullptr, 0) > 0;
    if (any) {
        const UINT length = DragQueryFile(hDropInfo, 0, nullptr, 0);
        path.resize(length + 1);
        path.resize(DragQueryFile(hDropInfo, 0, path.data(), length + 1));
    }
    DragFinish(hDropInfo);
    if (any)
        OpenFile(path);
}

void CTagToolDlg::OpenFile(const std::string& path)
{
    m_strFilePath = path;
    UpdateData(FALSE);
    // The file is analysed here, once, whether or not its path is new: writing the path
    // raised no change notification.
    OnChangeFilePath();
}

void CTagToolDlg::OnSaveTag()
{
    static_cast<void>(SaveTag());
}

bool CTagToolDlg::SaveTag()
{
    if (!UpdateData(TRUE))
        return false;
    // Nothing is cut or changed on the way: a field the tag cannot hold is refused, and
    // the fields keep what the user typed.
    if (!TagFitsOrSayWhy())
        return false;

    CMpegAudioFile file("");
    file.SetTagValues(EditedTag());

    bool written = false;
    {
        CWaitCursor wait;
        written = file.WriteTag(m_strFilePath, false, *m_pFiles, ExistingFileOnly());
    }
    if (written) {
        OnChangeFilePath();
        return true;
    }
    AfxMessageBox(kWriteError, MB_OK | MB_ICONEXCLAMATION);
    // The report shows the file as it now is; the fields keep what the user typed, to
    // be saved again once the file can be written, or corrected.
    TagValues found;
    static_cast<void>(AnalyzeFile(found));
    UpdateData(FALSE);
    return false;
}

void CTagToolDlg::OnRemoveTag()
{
    CMpegAudioFile file("");
    if (AfxMessageBox(kRemoveQuestion, MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
        return;

    // The path of the last exchange: the controls are not read again first. The refresh
    // shows whether the tag is still there.
    if (!file.WriteTag(m_strFilePath, true, *m_pFiles, ExistingFileOnly()))
        AfxMessageBox(kWriteError, MB_OK | MB_ICONEXCLAMATION);

    OnChangeFilePath();
}

void CTagToolDlg::OnOK()
{
    // The exchange first, as for any dialog: a track box without a number keeps it open.
    if (!UpdateData(TRUE))
        return;
    if (MayClose(EditedTag() != m_loadedTag || HoldsUnheldText()))
        EndDialog(IDOK);
}

void CTagToolDlg::OnCancel()
{
    // Esc and the close box ask for no correction: the controls are read quietly, and a
    // track box that holds no number counts as an edit.
    const bool read = ReadDataQuietly() != FALSE;
    if (MayClose(!read || EditedTag() != m_loadedTag || HoldsUnheldText()))
        EndDialog(IDCANCEL);
}

bool CTagToolDlg::MayClose(bool edited)
{
    if (!edited)
        return true;
    const std::string question = kSaveQuestionStart + m_strFilePath + kSaveQuestionEnd;
    switch (AfxMessageBox(question, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
        return SaveTag();
    case IDNO:
        return true;
    default:  // Cancel, Esc and the close box of the question
        return false;
    }
}
