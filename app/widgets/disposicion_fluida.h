#pragma once
#include <QLayout>
#include <QList>

// A row (or rows) of widgets that wraps to the next line when the width runs out. With repartir, a line's
// free width goes between its items (space between); items are centred across their line.
class DisposicionFluida : public QLayout {
public:
    DisposicionFluida(double espacioH, double espacioV, bool repartir, QWidget* padre = nullptr);
    ~DisposicionFluida() override;
    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int i) const override;
    QLayoutItem* takeAt(int i) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int ancho) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& r) override;

private:
    int disponer(const QRect& r, bool aplicar) const;
    QList<QLayoutItem*> _items;
    double _h, _v;
    bool _repartir;
};
