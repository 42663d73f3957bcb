#pragma once
// The lock picture page (template 1134): the picture of locked data in the current
// language, drawn at the page's top-left corner.

#include <QPixmap>
#include <QWidget>

class CEncryption : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1134;
    static constexpr int kBitmapCn = 1135;
    static constexpr int kBitmapEn = 1136;

    explicit CEncryption(QWidget* parent = nullptr);
    // The picture painted now (by g_chineseUi).
    const QPixmap& CurrentPicture() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    mutable QPixmap m_cn;
    mutable QPixmap m_en;
};
