#pragma once
// The name prompt of "save as machine preset" (dialog template 666): the preset's
// number, a name field that keeps double-byte characters on even byte positions,
// OK and Cancel.

#include <QDialog>
#include <QString>

class CChEnEdit;
class QLabel;
class QPushButton;

class CSaveDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 666;
    static constexpr int kIdName = 2726;
    static constexpr int kIdLabel = 2725;
    // The device compares 13 bytes of a name; the field takes no more.
    static constexpr int kNameLimit = 13;

    explicit CSaveDlg(QWidget* parent = nullptr);

    // Set before the run: the machine preset (1..6) the name is for.
    void SetPresetNumber(int n) { m_preset = n; }
    int PresetNumber() const { return m_preset; }
    // After OK: the typed name (UTF-8 in the caller's terms).
    QString Name() const { return m_name; }

    // Texts, the stored name of the preset and the focus; runs on the first showing.
    void OnInitDialog();
    int DoModal();

    CChEnEdit* NameEdit() const { return m_edit; }
    QLabel* Label() const { return m_label; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    CChEnEdit* m_edit = nullptr;
    QLabel* m_label = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    int m_preset = 1;
    QString m_name;
    bool m_initialised = false;
};
