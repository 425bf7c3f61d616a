/*
 * Lays items out from left to right and starts a new line when the next one does not fit. disponer
 * does the work for both measuring and placing: heightForWidth runs it without moving anything and
 * setGeometry runs it for real, so the height promised and the height used follow the same rules.
 * Empty items, such as hidden widgets, take neither room nor gap.
 */
#include "widgets/disposicion_fluida.h"

#include "escala.h"

DisposicionFluida::DisposicionFluida(double espacioH, double espacioV, bool repartir, QWidget* padre)
    : QLayout(padre), _h(espacioH), _v(espacioV), _repartir(repartir) {
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items, so they are deleted here; deleting an item leaves its widget alone.
DisposicionFluida::~DisposicionFluida() {
    while (auto* i = takeAt(0))
        delete i;
}

void DisposicionFluida::addItem(QLayoutItem* item) { _items.append(item); }
int DisposicionFluida::count() const { return static_cast<int>(_items.size()); }
// Qt walks a layout until it gets null, so an index out of range must return null here and in
// takeAt.
QLayoutItem* DisposicionFluida::itemAt(int i) const { return i >= 0 && i < _items.size() ? _items.at(i) : nullptr; }
QLayoutItem* DisposicionFluida::takeAt(int i) {
    return i >= 0 && i < _items.size() ? _items.takeAt(i) : nullptr;
}

// A height of 0 will do, as disponer never reads the height of its rectangle.
int DisposicionFluida::heightForWidth(int ancho) const { return disponer(QRect(0, 0, ancho, 0), false); }

// The largest single minimum, not the sum, because items can wrap down to one per line.
QSize DisposicionFluida::minimumSize() const {
    QSize s;
    for (auto* i : _items)
        s = s.expandedTo(i->minimumSize());
    return s;
}

QSize DisposicionFluida::sizeHint() const {
    // One line: the sum of the widths.
    int w = 0, h = 0, n = 0;
    for (auto* i : _items) {
        if (i->isEmpty())
            continue;
        w += i->sizeHint().width() + (n++ ? px(_h) : 0);
        h = std::max(h, i->sizeHint().height());
    }
    return QSize(w, h);
}

void DisposicionFluida::setGeometry(const QRect& r) {
    QLayout::setGeometry(r);
    disponer(r, true);
}

int DisposicionFluida::disponer(const QRect& r, bool aplicar) const {
    const int eh = px(_h), ev = px(_v);
    // Break into lines.
    QList<QList<QLayoutItem*>> lineas;
    QList<QLayoutItem*> actual;
    int x = 0;
    for (auto* i : _items) {
        if (i->isEmpty())
            continue;
        // An item wider than the row is cut to the row's width and so gets a line to itself.
        const int w = std::min(i->sizeHint().width(), r.width());
        // With a width of 300, a gap of 12 and three items of 120, the second ends at 252; the
        // third would end at 384 and opens a new line.
        if (!actual.isEmpty() && x + eh + w > r.width()) {
            lineas.append(actual);
            actual.clear();
            x = 0;
        }
        x += (actual.isEmpty() ? 0 : eh) + w;
        actual.append(i);
    }
    if (!actual.isEmpty())
        lineas.append(actual);
    int y = r.y();
    for (int l = 0; l < lineas.size(); ++l) {
        const auto& linea = lineas[l];
        int alto = 0, usado = 0;
        QList<QSize> tamanos;
        for (auto* i : linea) {
            const int w = std::min(i->sizeHint().width(), r.width());
            // Wrapping items are measured at the width they will really get, as their hint may
            // assume another.
            const int h = i->hasHeightForWidth() ? i->heightForWidth(w) : i->sizeHint().height();
            tamanos.append(QSize(w, h));
            alto = std::max(alto, h);
            usado += w;
        }
        const int libre = r.width() - usado - eh * static_cast<int>(linea.size() - 1);
        // In the same example the first line has 300 - 240 - 12 = 48 free, so with _repartir the
        // second item starts at 180 and ends at the right edge. A lone item stays at the left.
        const int extra = (_repartir && linea.size() > 1) ? libre / static_cast<int>(linea.size() - 1) : 0;
        int xx = r.x();
        if (aplicar)
            for (int k = 0; k < linea.size(); ++k) {
                const QSize s = tamanos[k];
                // Centred in its row, unless the item asks to stand at the row's top.
                const int dy = (linea[k]->alignment() & Qt::AlignTop) ? 0 : (alto - s.height()) / 2;
                linea[k]->setGeometry(QRect(xx, y + dy, s.width(), s.height()));
                xx += s.width() + eh + extra;
            }
        y += alto + (l + 1 < lineas.size() ? ev : 0);
    }
    return y - r.y();
}
