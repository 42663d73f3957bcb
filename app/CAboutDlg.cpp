/*
 * Builds a small fixed-size modal box with an icon, a version line and an OK button. The
 * constructor creates and places the controls, while the language-dependent title and the version
 * text wait for OnInitDialog, which the first showEvent runs. OK ends the dialog through accept().
 */
#include "app/CAboutDlg.h"

#include "model/Globals.h"
#include "res/DialogUnits.h"
#include "res/Skin.h"
#include "res/SkinFonts.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

namespace {

const char* const kFontFace = "Arial";
constexpr int kFontPoints = 8;
constexpr int kIconPixels = 32;

} // namespace

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent)
{
    const res::DialogUnits du(QString::fromLatin1(kFontFace), kFontPoints);
    setFont(res::templateFont(QString::fromLatin1(kFontFace), kFontPoints));
    setFixedSize(du.size(kWidthDlu, kHeightDlu));
    setWindowTitle(QStringLiteral("About"));
    setModal(true);
    m_icon = new QLabel(this);
    m_icon->setGeometry(du.rect(11, 17, 20, 20));
    // A 32-pixel icon in a control a little smaller: centred, only its clear margin is cut.
    m_icon->setAlignment(Qt::AlignCenter);
    const qreal ratio = devicePixelRatio();
    // A PNG under the icon's id is preferred, then the ordinary skin picture under the same id; if
    // the result is null, the application's window icon fills the place.
    QPixmap icon = res::Skin::instance().contains(kIcon, res::ResKind::Png) ? res::skinPng(kIcon, ratio)
                                                                            : res::skinPixmap(kIcon, ratio);
    if (icon.isNull())
        icon = QApplication::windowIcon().pixmap(QSize(kIconPixels, kIconPixels), ratio);
    m_icon->setPixmap(icon);
    m_version = new QLabel(this);
    m_version->setObjectName(QString::number(kIdVersion));
    m_version->setGeometry(du.rect(40, 10, 119, 8));
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QString::number(kIdOk));
    m_ok->setGeometry(du.rect(178, 7, 50, 16));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, [this] { accept(); });
}

void CAboutDlg::showEvent(QShowEvent* event)
{
    // The flag is set inside OnInitDialog, so hiding and showing the box again does not repeat the
    // set-up, and a direct call before showing counts as well.
    if (!m_initialised)
        OnInitDialog();
    QDialog::showEvent(event);
}

bool CAboutDlg::OnInitDialog()
{
    m_initialised = true;
    setWindowTitle(QString::fromUtf8(UiText("帮助", "About")));
    m_version->setText(QString::fromLatin1(kVersionText));
    return true;
}
