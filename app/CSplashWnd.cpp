/*
 * Shows at most one splash window at a time, tracked by s_instance. ShowSplash refuses until
 * EnableSplash has switched it on, and it registers the window only once that is visible. The
 * timer, the input handlers and the message filter all end in HideSplash, which frees the slot at
 * once and leaves the deletion to the event loop.
 */
#include "app/CSplashWnd.h"

#include "platform/Trace.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace {

bool s_enabled = false;
CSplashWnd* s_instance = nullptr;

QImage readBitmap(const QString& file)
{
    QImageReader reader(file);
    QImage img = reader.read();
    if (img.isNull())
        plat::trace("Cannot read splash bitmap %s: %s\n", file.toLocal8Bit().constData(),
            reader.errorString().toLocal8Bit().constData());
    return img;
}

} // namespace

CSplashWnd::CSplashWnd(QWidget* parent)
    // A top-level popup owned by `parent`, with no title and no frame.
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
    , m_owner(parent)
{
    setCursor(Qt::ArrowCursor);
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { HideSplash(); });
}

CSplashWnd::~CSplashWnd()
{
    // Covers a splash deleted without HideSplash, for example along with its parent, so that the
    // static pointer does not dangle.
    if (s_instance == this)
        s_instance = nullptr;
}

void CSplashWnd::EnableSplash(bool enable)
{
    s_enabled = enable;
}

bool CSplashWnd::IsEnabled()
{
    return s_enabled;
}

CSplashWnd* CSplashWnd::Instance()
{
    return s_instance;
}

bool CSplashWnd::ShowSplash(int milliseconds, const QString& bitmapFile, QWidget* parent)
{
    if (!s_enabled || s_instance != nullptr || bitmapFile.isEmpty())
        return false;
    QImage img = readBitmap(bitmapFile);
    if (img.isNull())
        return false;
    auto* splash = new CSplashWnd(parent);
    splash->m_bitmap = std::move(img);
    splash->setFixedSize(splash->m_bitmap.size());
    // On a 1920 x 1080 screen at the origin the centre is (959, 539), so a 400 x 300 picture goes
    // to (759, 389).
    if (QScreen* screen = QGuiApplication::primaryScreen())
        splash->move(screen->geometry().center() - QPoint(splash->width() / 2, splash->height() / 2));
    splash->show();
    if (!splash->isVisible()) {
        plat::trace("Failed to create splash screen.\n");
        delete splash;
        return false;
    }
    s_instance = splash;
    splash->update();
    // A negative time counts as 0, which ends the splash as soon as the event loop runs the timer.
    splash->m_timer.start(milliseconds < 0 ? 0 : milliseconds);
    return true;
}

bool CSplashWnd::LoadBitmapFile(const QString& file)
{
    if (s_instance == nullptr)
        return false;
    QImage img = readBitmap(file);
    if (img.isNull())
        return false; // the picture shown stays
    // Only the picture and the size change: the window keeps its top left corner and the timer
    // keeps running.
    s_instance->m_bitmap = std::move(img);
    s_instance->setFixedSize(s_instance->m_bitmap.size());
    s_instance->update();
    return true;
}

bool CSplashWnd::PreTranslateAppMessage(const plat::Message& message)
{
    if (s_instance == nullptr)
        return false;
    switch (message.msg) {
    case kWmKeyDown:
    case kWmSysKeyDown:
    case kWmLButtonDown:
    case kWmRButtonDown:
    case kWmMButtonDown:
    case kWmNcLButtonDown:
    case kWmNcRButtonDown:
    case kWmNcMButtonDown:
        s_instance->HideSplash();
        return true;
    default:
        return false;
    }
}

void CSplashWnd::HideSplash()
{
    m_timer.stop();
    hide();
    if (s_instance == this)
        s_instance = nullptr;
    if (m_owner)
        m_owner->update();
    // Deferred because this can run inside the window's own key, mouse or timer handler, where an
    // immediate delete would destroy an object still in use.
    deleteLater();
}

void CSplashWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, m_bitmap);
}

void CSplashWnd::keyPressEvent(QKeyEvent*)
{
    HideSplash();
}

void CSplashWnd::mousePressEvent(QMouseEvent*)
{
    HideSplash();
}
