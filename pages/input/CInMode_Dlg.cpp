/*
 * Shows one image button per input connector over a see-through picture and turns a click into an
 * input number posted to the owner. The kButtons table gives each button its id, input, pictures
 * and place; m_buttons runs parallel to it, so an index found by id serves both. Create places the
 * buttons and then runs OnInitDialog, which clears the owner, so SetOwner has to follow Create.
 * The check marks depend on g_curInputSource and g_inputSubMode, which are only read here:
 * UncheckCurrentMode has to run before either changes, CheckCurrentMode after.
 */
#include "pages/input/CInMode_Dlg.h"

#include "controls/ControlMessages.h"
#include "model/Globals.h"
#include "res/DialogUnits.h"

#include <QKeyEvent>
#include <QPainter>

namespace {

constexpr int kTemplateWidth = 601;
constexpr int kTemplateHeight = 112;
constexpr int kButtonHeight = 14;

const res::DialogUnits& templateUnits()
{
    static const res::DialogUnits du(QStringLiteral("Arial"), 8);
    return du;
}

} // namespace

// Rows may share an input and a place, because a different button stands there in each sub-mode:
// input 3 has three rows at x 191. A first Chinese picture of 0 means the row has no Chinese set,
// and hiddenInTemplate is only the starting state.
const std::array<CInMode_Dlg::ButtonSpec, CInMode_Dlg::kButtonCount> CInMode_Dlg::kButtons = { {
    { kIdSpdif, 0, { 673, 674, 675 }, { 4448, 4449, 4450 }, 424, 31, 50, false },
    { kIdHiLevel, 1, { 676, 677, 678 }, { 4451, 4452, 4453 }, 62, 25, 50, false },
    { kIdBluetooth, 2, { 688, 689, 690 }, { 4454, 4455, 4456 }, 501, 31, 50, false },
    { kIdAux1Ch12, 3, { 655, 656, 657 }, { 4430, 4431, 4432 }, 191, 31, 50,
        false }, // as wide as its neighbours: 30 clipped its words
    { kIdAux2Ch34, 4, { 658, 659, 660 }, { 4433, 4434, 4435 }, 267, 31, 50, false },
    { kIdAux3Ch56, 5, { 661, 662, 663 }, { 4436, 4437, 4438 }, 343, 31, 50, false },
    { kIdAux1Ch14, 3, { 667, 668, 669 }, { 4439, 4440, 4441 }, 191, 31, 50, true },
    { kIdAux2Ch56, 4, { 700, 701, 702 }, { 4442, 4443, 4444 }, 343, 31, 50, true },
    { kIdAux1Ch16, 3, { 670, 671, 672 }, { 4445, 4446, 4447 }, 191, 31, 66, true },
    { kIdAux3Ch78, 5, { 703, 704, 705 }, { 0, 0, 0 }, 402, 92, 50, true },
    { kIdAux2Ch78, 4, { 710, 711, 712 }, { 0, 0, 0 }, 402, 92, 50, true },
} };

CInMode_Dlg::CInMode_Dlg()
    : QWidget(nullptr)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    for (int i = 0; i < kButtonCount; ++i) {
        m_buttons[i] = new CBtnPng(this);
        ctl::setControlId(m_buttons[i], kButtons[i].id);
        const int id = kButtons[i].id;
        // The id is captured by value, since the loop's variables are gone by the time a click
        // arrives.
        connect(m_buttons[i], &QAbstractButton::clicked, this, [this, id] { OnModeButton(id); });
    }
}

CInMode_Dlg::~CInMode_Dlg() = default;

void CInMode_Dlg::Create(QWidget* parent)
{
    setParent(parent);
    setWindowFlags(Qt::Widget);
    const res::DialogUnits& du = templateUnits();
    resize(du.size(kTemplateWidth, kTemplateHeight));
    for (int i = 0; i < kButtonCount; ++i) {
        const ButtonSpec& b = kButtons[i];
        m_buttons[i]->setGeometry(du.rect(b.x, b.y, b.width, kButtonHeight));
        m_buttons[i]->setVisible(!b.hiddenInTemplate);
    }
    OnInitDialog();
}

bool CInMode_Dlg::OnInitDialog()
{
    // The picture's layout size replaces the size Create took from the template; if the picture
    // fails to load, the template size stays.
    if (m_background.Load(kBackgroundPng, devicePixelRatio())) {
        m_backgroundSize = m_background.LayoutSize();
        resize(m_backgroundSize);
    }
    m_owner = nullptr;
    LoadButtonImages();
    return true;
}

void CInMode_Dlg::LoadButtonImages()
{
    for (int i = 0; i < kButtonCount; ++i) {
        const ButtonSpec& b = kButtons[i];
        CBtnPng* btn = m_buttons[i];
        // The place is noted before the pictures load and restored afterwards, so the template
        // position holds whatever loading does to the button's geometry.
        const QPoint at = btn->pos();
        btn->LoadImages(b.images[0], b.images[1], b.images[2]);
        btn->LoadCheckedImages(b.images[2], b.images[2], b.images[2]);
        if (b.chineseImages[0] != 0)
            btn->LoadChineseImages(b.chineseImages[0], b.chineseImages[1], b.chineseImages[2], b.chineseImages[2],
                b.chineseImages[2], b.chineseImages[2]);
        btn->move(at);
    }
}

void CInMode_Dlg::CopyParentBackground(const QImage& ownerClient)
{
    // The owner's picture may hold more pixels than the layout (a scaled screen).
    const qreal ratio = ownerClient.devicePixelRatio();
    // QImage::copy counts in image pixels while pos() and size() are layout units, so both are
    // scaled first. At ratio 1.5 a strip at (221, 462) is cut from (332, 693).
    m_ownerCopy = ratio == 1.0 ? ownerClient.copy(QRect(pos(), size()))
                               : ownerClient.copy(QRect(pos() * ratio, size() * ratio));
    m_ownerCopy.setDevicePixelRatio(ratio);
    update();
}

void CInMode_Dlg::RedrawButtons()
{
    for (CBtnPng* b : m_buttons)
        b->Redraw();
}

int CInMode_Dlg::indexOf(int id)
{
    for (int i = 0; i < kButtonCount; ++i)
        if (kButtons[i].id == id)
            return i;
    return -1;
}

CBtnPng* CInMode_Dlg::Button(int id)
{
    const int i = indexOf(id);
    return i < 0 ? nullptr : m_buttons[i];
}

int CInMode_Dlg::InputOf(int id)
{
    const int i = indexOf(id);
    return i < 0 ? -1 : kButtons[i].input;
}

void CInMode_Dlg::setCheck(int id, int check)
{
    if (CBtnPng* b = Button(id))
        b->SetCheck(check);
}

// Switches just the six AUX buttons in the table and leaves the others as they are. Sub-mode 1
// shows kIdAux1Ch14 and kIdAux2Ch56 and hides the other four; a value outside 0..2 hides all six.
void CInMode_Dlg::ShowSubModeButtons()
{
    struct Shown {
        int id;
        int subMode;
    };
    static constexpr Shown kBySubMode[] = { { kIdAux1Ch12, 0 }, { kIdAux2Ch34, 0 }, { kIdAux3Ch56, 0 },
        { kIdAux1Ch14, 1 }, { kIdAux2Ch56, 1 }, { kIdAux1Ch16, 2 } };
    for (const Shown& s : kBySubMode)
        Button(s.id)->ShowWindow(s.subMode == g_inputSubMode);
}

// Two inputs can share a button: in sub-mode 2, input 4 marks kIdAux1Ch16, whose own input is 3.
// Input 5 has no button there, and kInputNone (6) fails the range check, so callers must expect
// kNoButton.
int CInMode_Dlg::CheckButtonFor(int input, int subMode)
{
    if (subMode < 0 || subMode > 2)
        return kNoButton;
    // Rows: inputs 0..5; columns: sub-modes 0..2.
    static constexpr int kTable[6][3] = {
        { kIdSpdif, kIdSpdif, kIdSpdif },
        { kIdHiLevel, kIdHiLevel, kIdHiLevel },
        { kIdBluetooth, kIdBluetooth, kIdBluetooth },
        { kIdAux1Ch12, kIdAux1Ch14, kIdAux1Ch16 },
        { kIdAux2Ch34, kIdAux2Ch56, kIdAux1Ch16 },
        { kIdAux3Ch56, kIdAux1Ch14, kNoButton },
    };
    if (input < 0 || input > 5)
        return kNoButton;
    return kTable[input][subMode];
}

int CInMode_Dlg::UncheckButtonFor(int input, int subMode)
{
    // Taking back a check mark must reach the button that carries it; a hidden
    // button of the same input would leave the shown one checked next to the new one.
    return CheckButtonFor(input, subMode);
}

// Clears the three fixed inputs and the buttons of the current sub-mode; a mark on a button of
// another sub-mode is not touched.
void CInMode_Dlg::UncheckAll()
{
    setCheck(kIdSpdif, 0);
    setCheck(kIdHiLevel, 0);
    setCheck(kIdBluetooth, 0);
    switch (g_inputSubMode) {
    case 0:
        setCheck(kIdAux1Ch12, 0);
        setCheck(kIdAux2Ch34, 0);
        setCheck(kIdAux3Ch56, 0);
        break;
    case 1:
        setCheck(kIdAux1Ch14, 0);
        setCheck(kIdAux2Ch56, 0);
        setCheck(kIdAux3Ch78, 0);
        break;
    case 2:
        setCheck(kIdAux1Ch16, 0);
        setCheck(kIdAux2Ch78, 0);
        break;
    default:
        break;
    }
}

void CInMode_Dlg::CheckCurrentMode()
{
    UncheckAll();
    const int id = CheckButtonFor(g_curInputSource, g_inputSubMode);
    if (id != kNoButton)
        setCheck(id, 1);
}

void CInMode_Dlg::UncheckCurrentMode()
{
    const int id = UncheckButtonFor(g_curInputSource, g_inputSubMode);
    if (id != kNoButton)
        setCheck(id, 0);
}

void CInMode_Dlg::OnModeButton(int id)
{
    const int input = InputOf(id);
    if (input < 0)
        return;
    if (g_curInputSource != input) {
        // The old mark goes first because both inputs may use the same button. In sub-mode 1,
        // going from input 5 to 3 clears and then sets kIdAux1Ch14; the reverse order would leave
        // it unchecked.
        UncheckCurrentMode();
        setCheck(id, 1);
    }
    // The owner changes g_curInputSource; it hears of every click.
    if (m_owner)
        m_owner->post(kMsgInputChosen, 0, input);
}

void CInMode_Dlg::ShowBluetoothButton(bool show)
{
    Button(kIdBluetooth)->ShowWindow(show);
}

void CInMode_Dlg::ShowSpdifButton(bool show)
{
    Button(kIdSpdif)->ShowWindow(show);
}

// The owner's pixels must be drawn before the connector picture, which lies over them. The widget
// has no system background, so this copy is what shows through the transparent parts.
void CInMode_Dlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!m_ownerCopy.isNull())
        p.drawImage(0, 0, m_ownerCopy);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_background.IsLoaded())
        p.drawImage(0, 0, m_background.GetBitmap());
}

// Enter, Escape and Tab are accepted here so that they do not travel on to the parent page; they
// only bring the focus back to the strip.
void CInMode_Dlg::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
        setFocus(Qt::OtherFocusReason);
        e->accept();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

bool CInMode_Dlg::focusNextPrevChild(bool)
{
    setFocus(Qt::OtherFocusReason);
    return true;
}
