#include "ProgressWindow.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <map>

#include "game/ProgressSummary.h"
#include "store/Fatti.h"
#include "store/ProgramFiles.h"
#include "support/MyPro.h"
#include "support/Text1252.h"

namespace Numerella {

using namespace Ui;

namespace {

// Rows stand for tables and columns for factors, and the two ranges start at separate constants: a
// row index is the table minus kPrimaTabellina, so table 7 sits in row 7 - kPrimaTabellina.
constexpr int kPrimaTabellina = kPrimaTabellinaGriglia;
constexpr int kUltimaTabellina = kFattoreMassimo;

// Milliseconds as seconds with one decimal and the Italian comma: 2340 gives 2.34, then "2.3",
// then "2,3 s". QString::number writes a point whatever the locale, so the replacement can rely on
// finding one.
QString Secondi(std::int64_t ms) {
    return QString::number(ms / 1000.0, 'f', 1).replace('.', ',') + " s";
}

QString Volte(std::size_t n) {
    return QString("%1 %2").arg(n).arg(n == 1 ? "volta" : "volte");
}

// Paints a cell as its item says (colour, symbol) and frames the current one; no focus
// or selection colour covers the cell.
class CurrentCellFrame : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem plain(option);
        // The base delegate draws its focus and selection look from these state flags, so clearing
        // them in a copy keeps the mastery colour visible. The original option still supplies the
        // rectangle and the widget below.
        plain.state &= ~(QStyle::State_HasFocus | QStyle::State_Selected);
        QStyledItemDelegate::paint(painter, plain, index);
        // Riempi stores this flag on the item. A cell without an item gives an invalid QVariant,
        // which reads as false, so a grid still waiting for its data has no dots.
        if (index.data(TFrmProgressi::kDaRipassareRole).toBool()) {
            // A fact due today: a dark dot in the cell's top right corner.
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            // The dot grows with the cell: 32 pixels high gives 8, and anything under 24 stays at
            // the floor of 5.
            const int d = std::max(5, option.rect.height() / 4);
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor(40, 40, 40));
            painter->drawEllipse(QRect(option.rect.right() - d - 2, option.rect.top() + 2, d, d));
            painter->restore();
        }
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        // The frame is tied to keyboard focus: once Tab moves to a button the current cell stays
        // current, but its frame goes away.
        if (view && view->currentIndex() == index && view->hasFocus()) {
            painter->save();
            const int w = std::max(2, option.rect.height() / 12);
            painter->setPen(QPen(Qt::black, w));
            painter->setBrush(Qt::NoBrush);
            // A pen is centred on the line it draws, so the rectangle is pulled in by about half
            // the pen width to keep the frame inside the cell. A cell 36 pixels high gives w = 3
            // and insets of 1 at the left and top, 2 at the right and bottom.
            painter->drawRect(option.rect.adjusted(w / 2, w / 2, -(w + 1) / 2, -(w + 1) / 2));
            painter->restore();
        }
    }
};

}  // namespace

// --- Chart -------------------------------------------------------------------------------

TDailyChart::TDailyChart(QWidget* parent, Scaler s) : QWidget(parent), s_(s) {
    setFont(DesignFont("MS Sans Serif", 12, false, s));
    setMinimumHeight(s(120));
    setAccessibleName(QStringLiteral("Risposte giuste giorno per giorno"));
}

// Takes pairs of day number and share of right answers (0 to 1), with today's number in the same
// count. Nothing is painted here: the values are kept for paintEvent. The same days are also put
// into words, since a screen reader can't read the bars; a share of 0.8 is said as "80%".
void TDailyChart::SetDays(std::vector<std::pair<int, double>> days, int today) {
    days_ = std::move(days);
    today_ = today;
    QStringList said;
    for (const auto& [day, share] : days_) {
        said << QString("%1: %2%").arg(EtichettaGiorno(day)).arg(std::lround(share * 100));
    }
    setAccessibleDescription(said.isEmpty() ? QStringLiteral("Nessun giorno di gioco")
                                            : said.join("; "));
    // Only schedules a repaint; paintEvent then works from the stored days.
    update();
}

// The margins are the labels': the widest share on the left, a line of text below (with
// the ticks between the weeks), half a line above for the "100%" beside the top line.
QRect TDailyChart::Area() const {
    const QFontMetrics fm(font());
    return rect().adjusted(fm.horizontalAdvance(QStringLiteral("100%")) + s_(8),
                           fm.height() / 2 + s_(2), -s_(6), -(fm.height() + s_(4)));
}

std::vector<TDailyChart::Etichetta> TDailyChart::Etichette() const {
    const QFontMetrics fm(font());
    const QRect area = Area();
    std::vector<Etichetta> out;
    for (int pct : {0, 50, 100}) {
        const int y = area.bottom() - area.height() * pct / 100;
        out.push_back({QString("%1%").arg(pct),
                       QRect(0, y - fm.height() / 2, area.left() - s_(4), fm.height()), -1});
    }
    // The days, most wanted first: today, the first day, the first day of each week from
    // the latest back, then the last day of each week. Each stands centred under its bar,
    // kept within the chart, and is left out when it would come within a space's width
    // of one placed before it.
    const double step = area.width() / static_cast<double>(kDays);
    const int gap = std::max(s_(4), fm.horizontalAdvance(QLatin1Char(' ')));
    const int top = area.bottom() + s_(3);
    std::vector<QRect> placed;
    for (int d : {kDays - 1, 0, 21, 14, 7, 20, 13, 6}) {
        const QString text = EtichettaGiorno(today_ - (kDays - 1) + d);
        const int width = fm.horizontalAdvance(text) + 2;
        const int centre = static_cast<int>(std::lround(area.left() + (d + 0.5) * step));
        const int left = std::clamp(centre - width / 2, area.left(), rect().right() + 1 - width);
        const QRect where(left, top, width, fm.height());
        const QRect spaced = where.adjusted(-gap, 0, gap, 0);
        const bool free = std::none_of(placed.begin(), placed.end(),
                                       [&](const QRect& r) { return r.intersects(spaced); });
        if (free && where.left() >= area.left() && where.right() <= rect().right()) {
            placed.push_back(where);
            out.push_back({text, where, d});
        }
    }
    return out;
}

void TDailyChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect area = Area();
    p.fillRect(rect(), palette().color(QPalette::Base));
    p.setPen(palette().color(QPalette::Mid));
    for (int pct : {0, 50, 100}) {
        const int y = area.bottom() - area.height() * pct / 100;
        p.drawLine(area.left(), y, area.right(), y);
    }
    const double step = area.width() / static_cast<double>(kDays);
    p.setPen(Qt::NoPen);
    for (const auto& [day, share] : days_) {
        const int back = today_ - day;
        if (back < 0 || back >= kDays) {
            continue;
        }
        const double x = area.left() + (kDays - 1 - back) * step;
        const double h = area.height() * share;
        if (h >= 1) {
            p.setBrush(kColoreGiorno);
            p.drawRect(QRectF(x + 1, area.bottom() - h, std::max(1.0, step - 2), h));
        } else {
            // Played, and nothing right: a red mark on the zero line, so the day does not
            // look like one not played.
            p.setBrush(kColoreZero);
            p.drawRect(QRectF(x + 1, area.bottom() - 3, std::max(1.0, step - 2), 4));
        }
    }
    // The labels where Etichette places them, and a tick between the weeks that stops
    // short of a label below it.
    p.setPen(palette().color(QPalette::WindowText));
    const std::vector<Etichetta> labels = Etichette();
    for (const Etichetta& e : labels) {
        p.drawText(e.dove, (e.giorno < 0 ? Qt::AlignRight : Qt::AlignHCenter) | Qt::AlignVCenter,
                   e.testo);
    }
    for (int week = 1; week < kDays / 7; ++week) {
        const double x = area.left() + week * 7 * step;
        const bool under = std::any_of(labels.begin(), labels.end(), [&](const Etichetta& e) {
            return e.giorno >= 0 && e.dove.left() <= x && x <= e.dove.right();
        });
        p.drawLine(QPointF(x, area.bottom()), QPointF(x, area.bottom() + (under ? s_(2) : s_(6))));
    }
}

// Day and month without leading zeros, as in "5/3" for the fifth of March. The year is left out.
QString TDailyChart::EtichettaGiorno(int day) {
    const MyPro::DateParts d = MyPro::DecodeDateTime(static_cast<double>(day));
    return QString("%1/%2").arg(d.day).arg(d.month);
}

// --- Window ------------------------------------------------------------------------------

QColor TFrmProgressi::Colore(Padronanza p) {
    switch (p) {
        case Padronanza::Sicura:
            return {0, 158, 115};  // bluish green
        case Padronanza::DaConfermare:
            return {160, 220, 200};  // the same green, pale
        case Padronanza::Lenta:
            return {86, 180, 233};  // sky blue
        case Padronanza::Incerta:
            return {240, 228, 66};  // yellow
        case Padronanza::Difficile:
            return {213, 94, 0};  // vermillion
        case Padronanza::MaiChiesta:
            break;
    }
    return {235, 235, 235};
}

QString TFrmProgressi::Simbolo(Padronanza p) {
    switch (p) {
        case Padronanza::Sicura:
            return QString::fromUtf8("\u2714");  // ✔
        case Padronanza::DaConfermare:
            return QString::fromUtf8("\u2713");  // ✓ right and fast so far, to confirm
        case Padronanza::Lenta:
            return QString::fromUtf8("\u2026");  // … (still thinking)
        case Padronanza::Incerta:
            return QStringLiteral("?");
        case Padronanza::Difficile:
            return QString::fromUtf8("\u2718");  // ✘
        case Padronanza::MaiChiesta:
            break;
    }
    return QString::fromUtf8("\u00B7");  // ·
}

QString TFrmProgressi::Nome(Padronanza p) {
    switch (p) {
        case Padronanza::Sicura:
            return QStringLiteral("sai bene e in fretta");
        case Padronanza::DaConfermare:
            return QStringLiteral("da confermare");
        case Padronanza::Lenta:
            return QStringLiteral("sai, ma ci pensi un po'");
        case Padronanza::Incerta:
            return QStringLiteral("a volte sbagli");
        case Padronanza::Difficile:
            return QStringLiteral("sbagli spesso");
        case Padronanza::MaiChiesta:
            break;
    }
    return QStringLiteral("mai chiesta");
}

// The rule of each verdict in the words of the help ("Che cos'è?", LEGGIMI): kPerGiudicare
// answers at least, judged on the latest kRecenti, 80 % right, the child's own "fast"
// (Velocita), or shown known on two days.
QString TFrmProgressi::Regola(Padronanza p) {
    switch (p) {
        case Padronanza::Sicura:
            return QString::fromUtf8(
                "Almeno 3 risposte, e delle ultime 5 almeno l'80% giuste "
                "(3 su 3, 4 su 4, 4 su 5), per lo pi\u00F9 «in fretta»; oppure "
                "giusta e in fretta la prima volta, e di nuovo in un altro giorno. "
                "«In fretta» \u00E8 il tempo del bambino: il doppio di quello che gli "
                "serve per le risposte facili (\u00D7 0, \u00D7 1, \u00D7 10)");
        case Padronanza::DaConfermare:
            return QString::fromUtf8(
                "Giusta e in fretta, ma con meno di 3 risposte: da confermare in un "
                "altro giorno");
        case Padronanza::Lenta:
            return QString::fromUtf8(
                "Giuste come per «sai bene», ma per lo pi\u00F9 non «in fretta»; con meno "
                "di 3 risposte, l'ultima giusta ma non in fretta");
        case Padronanza::Incerta:
            return QString::fromUtf8(
                "Delle ultime risposte (fino a 5) almeno la met\u00E0 giuste; con meno di "
                "3 risposte, l'ultima sbagliata");
        case Padronanza::Difficile:
            return QString::fromUtf8(
                "Delle ultime risposte (fino a 5) meno della met\u00E0 giuste");
        case Padronanza::MaiChiesta:
            break;
    }
    return QString::fromUtf8(
        "Mai chiesta in una partita. Con meno di 3 risposte la casella "
        "mostra solo l'ultima: \u2713 giusta e in fretta, \u2026 giusta, ? sbagliata o a tempo "
        "scaduto");
}

TFrmProgressi::TFrmProgressi(QWidget* mainWindow, Session& session, Scaler s)
    : QDialog(mainWindow), session_(session) {
    setObjectName("FrmProgressi");
    setModal(true);
    resize(s(760), s(560));
    auto* layout = new QVBoxLayout(this);

    LbAvviso = new AvvisoCartella(this);
    layout->addWidget(LbAvviso);
    // The folder found again, or lost, while the window is open: it reads again.
    session_.SeguiLaCartella([self = QPointer<TFrmProgressi>(this)] {
        if (self && self->isVisible() && !self->player_.empty()) {
            self->Carica(self->player_);
        }
    });

    LbTitolo = new ElidedLabel(this);
    LbTitolo->setFont(DesignFont("MS Sans Serif", 20, true, s));
    SetRoleColour(LbTitolo, QPalette::WindowText, Colours::kNavy);
    layout->addWidget(LbTitolo);

    auto* count = new QHBoxLayout;
    LbRipasso = new QLabel(this);
    LbRipasso->setObjectName("LbRipasso");
    LbRipasso->setTextFormat(Qt::PlainText);
    count->addWidget(LbRipasso, 1);
    // Before "Che cos'è?" and the grid, so the keyboard meets it on the way to the grid.
    CkMostraTutto = new QCheckBox(QStringLiteral("Mostra tutto"), this);
    CkMostraTutto->setObjectName("CkMostraTutto");
    CkMostraTutto->setFont(DesignFont("MS Sans Serif", 15, true, s));
    CkMostraTutto->setAccessibleName(CkMostraTutto->text());
    count->addWidget(CkMostraTutto);
    BtCheCose =
        DesignButton(this, "BtCheCose", QString::fromUtf8("Che cos'è?"), {0, 0, 130, 28}, s);
    BtCheCose->setAccessibleDescription(
        QStringLiteral("Che cosa vogliono dire i colori, le scatole e \"Su misura\""));
    count->addWidget(BtCheCose);
    layout->addLayout(count);

    Griglia = new QTableWidget(kUltimaTabellina - kPrimaTabellina + 1, kLatoGriglia, this);
    Griglia->setObjectName("Griglia");
    Griglia->setAccessibleName(QStringLiteral("Le tabelline, fatto per fatto"));
    Griglia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The arrows move through the cells; Tab leaves the grid for the buttons. The current
    // cell is framed, never painted over, so its mastery colour always shows.
    Griglia->setTabKeyNavigation(false);
    Griglia->setSelectionMode(QAbstractItemView::NoSelection);
    Griglia->setItemDelegate(new CurrentCellFrame(Griglia));
    Griglia->setFont(DesignFont("MS Sans Serif", 15, true, s));
    QStringList rows, columns;
    for (int t = kPrimaTabellina; t <= kUltimaTabellina; ++t) {
        rows << QString("%1 x").arg(t);
    }
    for (int f = kFattoreMinimo; f <= kFattoreMassimo; ++f) {
        columns << QString::number(f);
    }
    Griglia->setVerticalHeaderLabels(rows);
    Griglia->setHorizontalHeaderLabels(columns);
    // Every row in sight on a screen 768 pixels high: no scroll bar hides the "10 x" row.
    Ui::ShowEveryRow(Griglia, s, QStringLiteral("Tabelline"));
    layout->addWidget(Griglia, 3);

    auto* legend = new QHBoxLayout;
    for (Padronanza p : {Padronanza::Sicura, Padronanza::DaConfermare, Padronanza::Lenta,
                         Padronanza::Incerta, Padronanza::Difficile, Padronanza::MaiChiesta}) {
        auto* l = new QLabel(Simbolo(p) + " " + Nome(p), this);
        l->setToolTip(Regola(p));
        l->setAccessibleDescription(Regola(p));
        l->setAutoFillBackground(true);
        SetRoleColour(l, QPalette::Window, Colore(p));
        SetRoleColour(l, QPalette::WindowText, Qt::black);
        l->setMargin(4);
        legend->addWidget(l);
    }
    layout->addLayout(legend);

    auto* below = new QHBoxLayout;
    auto* missed = new QVBoxLayout;
    missed->addWidget(new QLabel(QStringLiteral("Le cinque più sbagliate"), this));
    Sbagliate = new QListWidget(this);
    Sbagliate->setObjectName("Sbagliate");
    Sbagliate->setAccessibleName(QStringLiteral("Le cinque più sbagliate"));
    // A line that says how the time ran out is longer than the list is wide: it wraps.
    Sbagliate->setWordWrap(true);
    Sbagliate->setResizeMode(QListView::Adjust);
    Sbagliate->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    missed->addWidget(Sbagliate);
    below->addLayout(missed, 1);
    auto* chart = new QVBoxLayout;
    chart->addWidget(new QLabel(QStringLiteral("Risposte giuste, giorno per giorno"), this));
    Andamento = new TDailyChart(this, s);
    chart->addWidget(Andamento, 1);
    below->addLayout(chart, 2);
    layout->addLayout(below, 2);

    auto* buttons = new QHBoxLayout;
    BtEsporta = DesignButton(this, "BtEsporta", QStringLiteral("Esporta per l'insegnante..."),
                             {0, 0, 260, 33}, s);
    BtSuMisura =
        DesignButton(this, "BtSuMisura", QStringLiteral("Gioca su misura"), {0, 0, 180, 33}, s);
    BtChiudi = DesignButton(this, "BtChiudi", QStringLiteral("Chiudi"), {0, 0, 100, 33}, s);
    LbEsportato = new ElidedLabel(this, Qt::ElideMiddle);  // where the export was saved
    LbEsportato->setObjectName("LbEsportato");
    buttons->addWidget(BtEsporta);
    buttons->addWidget(BtSuMisura);
    buttons->addWidget(LbEsportato, 1);
    buttons->addWidget(BtChiudi);
    layout->addLayout(buttons);
    connect(BtEsporta, &QPushButton::clicked, this, &TFrmProgressi::Esporta);
    connect(BtCheCose, &QPushButton::clicked, this, &TFrmProgressi::Spiega);
    connect(CkMostraTutto, &QCheckBox::toggled, this, [this] { MostraRighe(false); });
    connect(BtChiudi, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtSuMisura, &QPushButton::clicked, this, [this] {
        accept();
        if (giocaSuMisura) {
            giocaSuMisura(player_);
        }
    });

    chooseExportFile = [this](const QString& suggested) -> std::optional<QString> {
        const QString path =
            QFileDialog::getSaveFileName(this, QStringLiteral("Esporta i progressi"), suggested,
                                         QStringLiteral("Foglio di calcolo CSV (*.csv)"));
        return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
    };
}

// What the session holds of the player: read once per program run, then kept. With a
// class folder it comes from the session's door; the window shows the player's name and
// an empty grid until then.
void TFrmProgressi::Carica(const std::string& player) {
    player_ = player;
    setWindowTitle("Progressi di " + QString::fromStdString(player));
    LbTitolo->SetFullText(windowTitle());
    sommario_.reset();
    MostraRighe(true);
    // Until the answer comes (at once without a class folder).
    Griglia->clearContents();
    LbRipasso->setText(QStringLiteral("Lettura dei progressi..."));
    session_.ChiediProgresso(player, [self = QPointer<TFrmProgressi>(this),
                                      player](const Session::Progresso& progresso) {
        if (self && self->player_ == player) {
            self->Riempi(progresso);
        }
    });
}

void TFrmProgressi::Riempi(const Session::Progresso& progresso) {
    const ProgressSummary& summary = progresso.sommario;
    const Calendario& calendario = progresso.calendario;
    const std::int32_t oggi = session_.Oggi();
    LbAvviso->Mostra(session_.AvvisoDi(session_.StatoDi(player_)));
    LbRipasso->setText(FromCp1252(session_.TestoDaRipassareOggi(calendario)));
    BtSuMisura->setToolTip(LbRipasso->text());
    BtSuMisura->setAccessibleDescription(LbRipasso->text());

    for (int t = kPrimaTabellina; t <= kUltimaTabellina; ++t) {
        for (int f = kFattoreMinimo; f <= kFattoreMassimo; ++f) {
            const FactProgress fact = summary.Fact(t, f);
            auto* item = new QTableWidgetItem(QString("%1 %2").arg(t * f).arg(Simbolo(fact.level)));
            item->setTextAlignment(Qt::AlignCenter);
            item->setBackground(Colore(fact.level));
            item->setForeground(Qt::black);
            // The cell, the legend and the tooltip name the same verdict, the summary's; too
            // few answers say so beside it.
            const QString verdict =
                Nome(fact.level) +
                (!fact.provisional ? QString()
                 : fact.latest == Esito::Scaduta
                     ? QStringLiteral(
                           " (ancora pochi tentativi per un giudizio, l'ultima a tempo scaduto)")
                     : QStringLiteral(" (ancora pochi tentativi per un giudizio)"));
            QString detail = QString("%1 x %2 = %3: %4. Tentativi %5, giuste %6")
                                 .arg(t)
                                 .arg(f)
                                 .arg(t * f)
                                 .arg(verdict)
                                 .arg(fact.attempts)
                                 .arg(fact.right);
            if (fact.timeouts > 0) {
                detail += ", tempo scaduto " + Volte(fact.timeouts);
            }
            if (fact.typicalMs) {
                // Each answer was judged fast or not when it was given: how many were.
                const std::size_t recentRight =
                    std::min(fact.attempts, kRecenti) - fact.recentMisses;
                detail += ", tempo tipico " + Secondi(*fact.typicalMs) + " (in fretta: entro " +
                          Secondi(summary.VelocitaDelBambino().SogliaMs()) +
                          QString("), in fretta %1 delle ultime %2 giuste")
                              .arg(fact.recentFast)
                              .arg(recentRight);
            }
            if (fact.training > 0) {
                detail += QString(". Nel training %1 (non contano)").arg(fact.training);
            }
            const StatoFatto stato = calendario.Stato(t, f);
            item->setData(kDaRipassareRole, stato.DaRipassare(oggi));
            detail += stato.nuovo
                          ? QStringLiteral(". Su misura: nuovo")
                          : QString(". Su misura: scatola %1 di %2, %3")
                                .arg(stato.scatola)
                                .arg(kScatole)
                                .arg(stato.DaRipassare(oggi)
                                         ? QStringLiteral("da ripassare oggi")
                                         : "da ripassare il " +
                                               FromCp1252(MyPro::DataLunga(stato.Scadenza(oggi))));
            item->setToolTip(detail);
            item->setData(Qt::AccessibleTextRole, QString("%1 per %2").arg(t).arg(f));
            item->setData(Qt::AccessibleDescriptionRole, detail);
            Griglia->setItem(t - kPrimaTabellina, f, item);
        }
    }
    sommario_ = summary;
    MostraRighe(true);

    Andamento->SetDays(summary.DailyShares(oggi, TDailyChart::kDays), oggi);
}

// The facts missed most among the rows shown: the tables being played, or all of them
// with "Mostra tutto". Misses only in the rows hidden are said to be there.
void TFrmProgressi::MostraSbagliate(TabelleChieste righe) {
    Sbagliate->clear();
    if (!sommario_) {
        return;  // the record is being read
    }
    for (const FactProgress& m : sommario_->MostMissed(5, righe)) {
        Sbagliate->addItem(
            QString("%1 x %2 = %3   (%4)")
                .arg(m.a)
                .arg(m.b)
                .arg(m.a * m.b)
                .arg(QString::fromStdString(TestoDelleMancate(m.recentMisses, m.recentTimeouts))));
    }
    if (Sbagliate->count() == 0) {
        Sbagliate->addItem(sommario_->MostMissed(1).empty()
                               ? QStringLiteral("Nessun errore finora!")
                               : QString::fromUtf8("Nessun errore nelle tabelline che si "
                                                   "giocano: le altre con «Mostra tutto»"));
    }
}

void TFrmProgressi::MostraRighe(bool daCapo) {
    const Settings& settings = session_.Impostazioni();
    const TabelleChieste righe = RigheDellaGriglia(settings.TabellinaMin, settings.TabellinaMax);
    const bool ogni = righe.from == kPrimaTabellina && righe.to == kUltimaTabellina;
    CkMostraTutto->setVisible(!ogni);
    const QString range =
        righe.from == righe.to
            ? QString("Si gioca la tabellina %1%2")
                  .arg(righe.from == 8 ? "dell'" : "del ")
                  .arg(righe.from)
            : QString("Si giocano le tabelline da %1 a %2").arg(righe.from).arg(righe.to);
    CkMostraTutto->setToolTip(range + QStringLiteral(": mostra anche le altre"));
    CkMostraTutto->setAccessibleDescription(CkMostraTutto->toolTip());
    const bool tutte = ogni || CkMostraTutto->isChecked();
    MostraSbagliate(tutte ? TabelleChieste{kPrimaTabellina, kUltimaTabellina} : righe);
    int shown = 0;
    for (int t = kPrimaTabellina; t <= kUltimaTabellina; ++t) {
        const bool hidden = !tutte && (t < righe.from || t > righe.to);
        Griglia->setRowHidden(t - kPrimaTabellina, hidden);
        shown += hidden ? 0 : 1;
    }
    // A few rows stand at most twice their least height: the rest of the window goes to
    // the list and the chart below.
    const int least = Griglia->verticalHeader()->minimumSectionSize();
    const int around = Griglia->horizontalHeader()->sizeHint().height() + 2 * Griglia->frameWidth();
    Griglia->setMinimumHeight(around + shown * least);
    Griglia->setMaximumHeight(around + shown * 2 * least);
    const int row = Griglia->currentRow();
    if (daCapo || row < 0 || Griglia->isRowHidden(row)) {
        const int first = tutte ? 0 : righe.from - kPrimaTabellina;
        Griglia->setCurrentCell(first, daCapo ? 0 : std::max(0, Griglia->currentColumn()));
    }
}

void TFrmProgressi::Mostra(const std::string& player) {
    LbEsportato->SetFullText({});  // said of an export of this showing only
    Carica(player);
    if (parentWidget()) {
        CentreOn(this, parentWidget()->frameGeometry());
    }
    Griglia->setFocus();
    exec();
}

// A CSV file for a teacher (ProgressCsv): the window only asks where to save it.
void TFrmProgressi::Esporta() {
    const QString suggested =
        Ui::InDocumenti(QString::fromStdString(ProgramFiles::ExportName(player_, session_.Oggi())));
    const std::optional<QString> path =
        chooseExportFile ? chooseExportFile(suggested) : std::nullopt;
    if (!path) {
        return;
    }
    // Said once the file is written: with a class folder the session writes it at its door.
    LbEsportato->SetFullText({});
    session_.Esporta(
        path->toStdString(), player_,
        [window = QPointer<TFrmProgressi>(this), saved = *path](std::optional<std::string> error) {
            if (!window) {
                return;
            }
            if (error) {
                Ui::ShowBox(window, Ui::BoxKind::Error, FromCp1252(*error));
                return;
            }
            window->LbEsportato->SetFullText(QStringLiteral("Salvato in ") +
                                             QDir::toNativeSeparators(saved));
        });
}

// "Che cos'è?": the explanation for a parent, the text the package installs as LEGGIMI.
void TFrmProgressi::Spiega() {
    // Built at the first press and kept as a child of this window, so later presses show the same
    // dialog again.
    if (!spiegazione_) {
        spiegazione_ = new QDialog(this);
        spiegazione_->setObjectName("FrmSpiegazione");
        spiegazione_->setWindowTitle(QString::fromUtf8("Che cos'è «Su misura»?"));
        auto* layout = new QVBoxLayout(spiegazione_);
        auto* text = new QPlainTextEdit(spiegazione_);
        text->setObjectName("Spiegazione");
        text->setReadOnly(true);
        text->setAccessibleName(QString::fromUtf8("Che cos'è «Su misura»"));
        text->setPlainText(QString::fromStdString(Session::SpiegazioneSuMisura()));
        // Sized by the font and not in pixels: room for about 92 letters "x" across and 24 lines
        // down, whatever the font size.
        text->setMinimumSize(fontMetrics().horizontalAdvance(QString(92, 'x')),
                             fontMetrics().height() * 24);
        layout->addWidget(text);
        auto* close = new QPushButton(QStringLiteral("Chiudi"), spiegazione_);
        close->setObjectName("BtChiudiSpiegazione");
        connect(close, &QPushButton::clicked, spiegazione_, &QDialog::accept);
        layout->addWidget(close, 0, Qt::AlignRight);
    }
    spiegazione_->exec();
}

}  // namespace Numerella
