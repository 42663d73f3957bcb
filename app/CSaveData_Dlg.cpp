/*
 * Builds a three-button question about saving the current file and records which button ended it.
 * The constructor lays out the controls with fixed English captions; the first showing replaces
 * these with texts picked by UiText and sets the result to unanswered. Each button handler stores
 * its answer before it ends the dialog, so the answer is ready once the run returns.
 */
#include "app/CSaveData_Dlg.h"

#include "model/Globals.h"
#include "platform/UserNotice.h"
#include "res/DialogUnits.h"
#include "res/SkinFonts.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

namespace {

const char* const kFontFace = "Arial";
constexpr int kFontPoints = 9;
constexpr int kResultUnanswered = 1;

const char* const kTextSaveCn = "是否保存当前场景文件?";
const char* const kTextSaveEn = "Whether to save the current Presets file?";

QString ui(const char* cn, const char* en)
{
    return QString::fromUtf8(UiText(cn, en));
}

} // namespace

CSaveData_Dlg::CSaveData_Dlg(QWidget* parent)
    : QDialog(parent)
{
    const res::DialogUnits du(QString::fromLatin1(kFontFace), kFontPoints);
    setFont(res::templateFont(QString::fromLatin1(kFontFace), kFontPoints));
    setFixedSize(du.size(kWidthDlu, kHeightDlu));
    setWindowTitle(QStringLiteral("KWM471-Exiting Application"));
    setModal(true);
    m_yes = new QPushButton(QStringLiteral("YES"), this);
    m_yes->setObjectName(QString::number(kIdYes));
    m_yes->setGeometry(du.rect(9, 56, 50, 14));
    m_yes->setDefault(true);
    m_no = new QPushButton(QStringLiteral("NO"), this);
    m_no->setObjectName(QString::number(kIdNo));
    m_no->setGeometry(du.rect(67, 56, 50, 14));
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QString::number(kIdCancel));
    m_cancel->setGeometry(du.rect(125, 56, 50, 14));
    m_text = new QLabel(this);
    m_text->setObjectName(QString::number(kIdText));
    m_text->setGeometry(du.rect(1, 30, 180, 16));
    m_text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    connect(m_yes, &QPushButton::clicked, this, [this] { OnYes(); });
    connect(m_no, &QPushButton::clicked, this, [this] { OnNo(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
}

void CSaveData_Dlg::showEvent(QShowEvent* event)
{
    // Skips the set-up when OnInitDialog has already run, so a later showing does not put the
    // result back to unanswered.
    if (!m_initialised)
        OnInitDialog();
    QDialog::showEvent(event);
}

bool CSaveData_Dlg::OnInitDialog()
{
    m_initialised = true;
    setWindowTitle(ui(g_textPromptCn, g_textPromptEn));
    m_text->setText(ui(kTextSaveCn, kTextSaveEn));
    m_yes->setText(ui("是", "YES"));
    m_no->setText(ui("否", "NO"));
    m_cancel->setText(ui("取消", "Cancel"));
    m_result = kResultUnanswered;
    return true;
}

void CSaveData_Dlg::OnYes()
{
    m_result = plat::IDYES;
    QDialog::accept();
}

void CSaveData_Dlg::OnNo()
{
    m_result = plat::IDNO;
    // Names the base class outright: the override of reject() calls OnCancel, which would replace
    // IDNO with IDCANCEL.
    QDialog::reject();
}

// Escape and the title bar's close button also arrive here, because QDialog turns both into
// reject() and the header routes that to this method.
void CSaveData_Dlg::OnCancel()
{
    m_result = plat::IDCANCEL;
    QDialog::reject();
}
