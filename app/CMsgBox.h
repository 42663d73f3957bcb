#pragma once
// A hidden window of the main view that can show a message box which closes
// itself after a second by pressing Enter on it. The view creates it when it is
// first shown; the self-closing message has no caller yet.

#include <QString>
#include <QWidget>

class QTimer;

class CMsgBox : public QWidget {
    Q_OBJECT
public:
    static constexpr int kControlId = 1000;
    static constexpr int kTimerId = 100;
    static constexpr int kPressDelayMs = 1000;
    static constexpr const char* kWindowName = "{62BAB41D-B6BB-402C-89EF-5B86830DF68C}";

    // Not yet created.
    CMsgBox();
    // Constructs and creates at once.
    explicit CMsgBox(QWidget* parent);
    ~CMsgBox() override;

    // Creates the hidden child window once; later calls do nothing.
    bool Create(QWidget* parent);
    bool IsCreated() const { return m_created; }
    // Shows `text` in the program's box with the OK button and presses Enter on
    // it after kPressDelayMs.
    void Show(const QString& text);
    // Synthesises an Enter key press and release on the window that has the input.
    void PressEnter();
    int TimerInterval() const;

private:
    void OnTimer();

    QString m_text;
    bool m_created = false;
    QTimer* m_timer = nullptr;
};
