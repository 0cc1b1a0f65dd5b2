#include "ClassWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPromise>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <utility>

#include "store/ProgramFiles.h"
#include "support/Italiano.h"
#include "support/MyPro.h"
#include "support/Text1252.h"
#include "windows/ProgressWindow.h"

namespace Numerella {

namespace {

// A number cell that sorts as a number.
QTableWidgetItem* Numero(long long n, const QString& shown = {}) {
    auto* item = new QTableWidgetItem;
    item->setData(Qt::DisplayRole, shown.isEmpty() ? QVariant(n) : QVariant(shown));
    item->setData(Qt::UserRole, n);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// Sorts by the number kept under the shown text (a date, a trend).
class CellaNumerica : public QTableWidgetItem {
  public:
    using QTableWidgetItem::QTableWidgetItem;
    bool operator<(const QTableWidgetItem& other) const override {
        return data(Qt::UserRole).toLongLong() < other.data(Qt::UserRole).toLongLong();
    }
};

QTableWidgetItem* Ordinata(const QString& shown, long long key) {
    auto* item = new CellaNumerica(shown);
    item->setData(Qt::UserRole, key);
    return item;
}

// A cell of the class's grid on two lines: the share as the grid's font writes it, and
// under it, smaller, the children who answered (what the cell's text holds after its line
// end). A cell of one line is drawn as any other.
class DueRighe : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static QFont Piccolo(QFont f) {
        if (f.pointSizeF() > 0) {
            f.setPointSizeF(f.pointSizeF() * 0.8);
        } else {
            f.setPixelSize(std::max(1, f.pixelSize() * 4 / 5));
        }
        return f;
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem o(option);
        initStyleOption(&o, index);
        // The view's text holds the line end as a line separator.
        const QStringList lines = o.text.split(QChar::LineSeparator);
        if (lines.size() < 2) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        o.text.clear();
        const QWidget* view = o.widget;
        (view ? view->style() : QApplication::style())
            ->drawControl(QStyle::CE_ItemViewItem, &o, painter, view);
        const QFont small = Piccolo(o.font);
        const QFontMetrics big(o.font), little(small);
        const QRect r = o.rect;
        const int top = r.top() + (r.height() - big.height() - little.height()) / 2;
        painter->save();
        painter->setPen(o.palette.color(QPalette::Text));
        painter->setFont(o.font);
        painter->drawText(QRect(r.left(), top, r.width(), big.height()), Qt::AlignCenter,
                          big.elidedText(lines[0], Qt::ElideRight, r.width()));
        painter->setFont(small);
        painter->drawText(QRect(r.left(), top + big.height(), r.width(), little.height()),
                          Qt::AlignCenter, little.elidedText(lines[1], Qt::ElideRight, r.width()));
        painter->restore();
    }
};

// Every row of the grid that shows, each tall enough for its two lines: no scroll bar
// hides a table of the range.
void FitTheRows(QTableWidget* grid) {
    int shown = 0;
    for (int r = 0; r < grid->rowCount(); ++r) {
        shown += grid->isRowHidden(r) ? 0 : 1;
    }
    grid->setMinimumHeight(grid->horizontalHeader()->sizeHint().height() +
                           shown * grid->verticalHeader()->minimumSectionSize() +
                           2 * grid->frameWidth());
}

}  // namespace

QColor TFrmClasse::ColoreQuota(double share) {
    const QColor low(213, 94, 0), mid(240, 228, 66), high(0, 158, 115);
    const auto mix = [](const QColor& a, const QColor& b, double t) {
        return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t,
                                a.greenF() + (b.greenF() - a.greenF()) * t,
                                a.blueF() + (b.blueF() - a.blueF()) * t);
    };
    share = std::clamp(share, 0.0, 1.0);
    return share < 0.5 ? mix(low, mid, share * 2) : mix(mid, high, (share - 0.5) * 2);
}

TFrmClasse::TFrmClasse(QWidget* mainWindow, Ui::Scaler scale) : QDialog(mainWindow), s_(scale) {
    setObjectName("FrmClasse");
    setWindowTitle(QStringLiteral("Classe"));
    auto* layout = new QVBoxLayout(this);

    LbAvviso = new Ui::AvvisoCartella(this);
    layout->addWidget(LbAvviso);

    Avanzamento = new QProgressBar(this);
    Avanzamento->setObjectName("Avanzamento");
    Avanzamento->setFormat(QStringLiteral("Lettura dei progressi: %v di %m"));
    Avanzamento->setAccessibleName(QStringLiteral("Lettura dei progressi"));
    layout->addWidget(Avanzamento);

    Tabella = new QTableWidget(0, 7, this);
    Tabella->setObjectName("Tabella");
    // Column heads on two lines: every column fits the window's first width, the trend
    // included, with no scrolling sideways.
    Tabella->setHorizontalHeaderLabels(
        {QStringLiteral("Alunno"), QStringLiteral("Ultimo\ngiorno"),
         QStringLiteral("Risposte\n(7 giorni)"), QStringLiteral("Sai bene\ne in fretta"),
         QStringLiteral("Da ripassare\noggi"), QStringLiteral("Ultime\n4 settimane"),
         QStringLiteral("Fatti")});
    for (int c = 0; c < Tabella->columnCount(); ++c) {
        // A screen reader reads the head as one phrase.
        Tabella->horizontalHeaderItem(c)->setData(
            Qt::AccessibleTextRole, Tabella->horizontalHeaderItem(c)->text().replace('\n', ' '));
    }
    // What "Sai bene" counts, in the words of the progress window's legend.
    Tabella->horizontalHeaderItem(3)->setToolTip(TFrmProgressi::Regola(Padronanza::Sicura));
    Tabella->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tabella->setSelectionBehavior(QAbstractItemView::SelectRows);
    Tabella->setSelectionMode(QAbstractItemView::SingleSelection);
    Tabella->verticalHeader()->hide();
    Tabella->verticalHeader()->setDefaultSectionSize(Tabella->fontMetrics().height() + s_(8));
    Tabella->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    Tabella->setAccessibleName(QStringLiteral("Alunni della classe"));
    Tabella->setColumnHidden(6, true);  // the facts of the range: the same for every row
    layout->addWidget(Tabella, 3);
    // A double-click on a row opens that child's progress, and so does Enter: the item
    // view's activation is both, as the platform's style has it.
    connect(Tabella, &QTableWidget::itemActivated, this, [this](QTableWidgetItem* item) {
        if (apriProgressi && item && Tabella->item(item->row(), 0)) {
            apriProgressi(Tabella->item(item->row(), 0)->text().toStdString());
        }
    });

    auto* bottom = new QHBoxLayout;
    auto* ofTheGrid = new QVBoxLayout;
    // What a cell tells, over the grid, and what its colours mean, under it.
    LbLegenda = new QLabel(
        QString::fromUtf8("Risposte giuste della classe, fatto per fatto (di ogni bambino "
                          "contano le ultime 5 risposte a quel fatto); sotto la "
                          "percentuale, quanti bambini hanno risposto."),
        this);
    LbLegenda->setObjectName("LbLegenda");
    LbLegenda->setWordWrap(true);
    ofTheGrid->addWidget(LbLegenda);
    Griglia = new QTableWidget(kLatoGriglia, kLatoGriglia, this);
    Griglia->setObjectName("Griglia");
    Griglia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Griglia->setAccessibleName(QStringLiteral("Risposte giuste della classe, fatto per fatto"));
    Griglia->setAccessibleDescription(LbLegenda->text());
    QStringList heads;
    for (int n = kFattoreMinimo; n <= kFattoreMassimo; ++n) {
        heads << QString::number(n);
    }
    Griglia->setHorizontalHeaderLabels(heads);
    Griglia->setVerticalHeaderLabels(heads);
    // Every row in sight, as in a child's progress window.
    Ui::ShowEveryRow(Griglia, s_, QStringLiteral("Tabelline"));
    Griglia->setItemDelegate(new DueRighe(Griglia));
    Griglia->verticalHeader()->setMinimumSectionSize(
        Griglia->fontMetrics().height() +
        QFontMetrics(DueRighe::Piccolo(Griglia->font())).height() + s_(4));
    FitTheRows(Griglia);
    Griglia->setMinimumWidth(s_(360));
    Ui::NameTheCorner(Tabella, QStringLiteral("Alunni"));
    ofTheGrid->addWidget(Griglia, 1);
    auto* colours = new QHBoxLayout;
    const std::pair<QColor, QString> swatches[] = {
        {ColoreQuota(0.0), QStringLiteral("0%: tutte sbagliate")},
        {ColoreQuota(0.5), QString::fromUtf8("50%: metà giuste")},
        {ColoreQuota(1.0), QStringLiteral("100%: tutte giuste")},
        {TFrmProgressi::Colore(Padronanza::MaiChiesta),
         TFrmProgressi::Simbolo(Padronanza::MaiChiesta) + QStringLiteral(": nessuno ha risposto")},
    };
    for (const auto& [colour, meaning] : swatches) {
        auto* l = new QLabel(meaning, this);
        l->setAutoFillBackground(true);
        Ui::SetRoleColour(l, QPalette::Window, colour);
        Ui::SetRoleColour(l, QPalette::WindowText, Qt::black);
        l->setMargin(s_(3));
        colours->addWidget(l);
    }
    colours->addStretch();
    ofTheGrid->addLayout(colours);
    bottom->addLayout(ofTheGrid, 2);
    LbSbagliati = new QLabel(this);
    LbSbagliati->setObjectName("LbSbagliati");
    LbSbagliati->setWordWrap(true);
    LbSbagliati->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    bottom->addWidget(LbSbagliati, 1);
    layout->addLayout(bottom, 2);

    auto* buttons = new QHBoxLayout;
    LbEsportato = new Ui::ElidedLabel(this, Qt::ElideMiddle);
    LbEsportato->setObjectName("LbEsportato");
    BtEsporta = new QPushButton(QStringLiteral("Esporta per l'insegnante..."), this);
    BtEsporta->setObjectName("BtEsporta");
    BtChiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    BtChiudi->setObjectName("BtChiudi");
    // Enter on the table opens a child's progress: no button of the window is pressed by
    // an Enter that the table passed on.
    for (QPushButton* b : {BtEsporta, BtChiudi}) {
        b->setAutoDefault(false);
    }
    buttons->addWidget(LbEsportato, 1);
    buttons->addWidget(BtEsporta);
    buttons->addWidget(BtChiudi);
    layout->addLayout(buttons);
    connect(BtEsporta, &QPushButton::clicked, this, &TFrmClasse::Esporta);
    connect(BtChiudi, &QPushButton::clicked, this, &QDialog::close);

    chooseExportFile = [this](const QString& suggested) -> std::optional<QString> {
        const QString path =
            QFileDialog::getSaveFileName(this, QStringLiteral("Esporta per l'insegnante"),
                                         suggested, QStringLiteral("CSV (*.csv)"));
        return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
    };
    connect(&lettura_, &QFutureWatcherBase::progressRangeChanged, Avanzamento,
            &QProgressBar::setRange);
    connect(&lettura_, &QFutureWatcherBase::progressValueChanged, Avanzamento,
            &QProgressBar::setValue);
    connect(&lettura_, &QFutureWatcherBase::finished, this, &TFrmClasse::LetturaFinita);
    // The grid's rows on two lines want room; never more than the screen has.
    const QRect area = (mainWindow ? mainWindow->screen() : screen())->availableGeometry();
    resize(std::min(s_(860), area.width()), std::min(s_(700), area.height() * 9 / 10));
}

TFrmClasse::~TFrmClasse() {
    Ferma();
}

// A reading under way is asked to stop at the next record; it is not waited for (it runs
// at the session's door, which may be waiting on the share), and what it gives is dropped.
void TFrmClasse::Ferma() {
    if (lettura_.isRunning()) {
        lettura_.cancel();
    }
    caricamento_ = false;
}

void TFrmClasse::closeEvent(QCloseEvent* e) {
    Ferma();  // a reading of a slow share stops at the next record
    QDialog::closeEvent(e);
}

void TFrmClasse::Mostra(LetturaClasse how) {
    nomeEsportazione_ =
        QString::fromStdString(ProgramFiles::ClassExportName(how.cartella, how.oggi));
    Ferma();
    come_ = how;
    lettura_.setFuture(leggi ? leggi(how) : QFuture<Classe>());
    caricamento_ = true;
    Tabella->setRowCount(0);
    Tabella->setSortingEnabled(false);
    BtEsporta->setEnabled(false);
    Avanzamento->setRange(0, 0);  // busy until the number of records is known
    Avanzamento->show();
    LbSbagliati->clear();
    LbEsportato->SetFullText({});
    show();
    raise();
}

void TFrmClasse::Rileggi() {
    if (isVisible() && !caricamento_) {
        Mostra(come_);
    }
}

void TFrmClasse::LetturaFinita() {
    if (!caricamento_ || lettura_.isCanceled() || lettura_.future().resultCount() == 0) {
        return;  // stopped: the window was closed or is reading again
    }
    caricamento_ = false;
    classe_ = lettura_.result();
    Avanzamento->hide();
    Riempi();
}

void TFrmClasse::Riempi() {
    LbAvviso->Mostra(avviso ? avviso(classe_.cartella) : std::nullopt);
    Tabella->setSortingEnabled(false);
    Tabella->setRowCount(static_cast<int>(classe_.alunni.size()));
    int row = 0;
    for (const AlunnoDellaClasse& a : classe_.alunni) {
        // As a person sorts them ("bruno" among the B's): the order the class was read in.
        Tabella->setItem(row, 0, Ordinata(QString::fromStdString(a.nome), row));
        Tabella->setItem(row, 1,
                         Ordinata(a.ultimo ? QString::fromStdString(DataItaliana(*a.ultimo))
                                           : QStringLiteral("-"),
                                  a.ultimo.value_or(0)));
        Tabella->setItem(row, 2, Numero(static_cast<long long>(a.risposte7)));
        Tabella->setItem(row, 3,
                         Ordinata(QStringLiteral("%1 di %2").arg(a.sapute).arg(a.fatti),
                                  static_cast<long long>(a.sapute)));
        Tabella->setItem(row, 4, Numero(static_cast<long long>(a.daRipassare)));
        long long total = 0;
        for (std::size_t n : a.settimane) {
            total = total * 100000 + static_cast<long long>(n);
        }
        QTableWidgetItem* trend = Ordinata(QString::fromStdString(Tendenza(a.settimane)), total);
        QString weeks = QStringLiteral("Risposte per settimana:");
        const auto firsts = InizioSettimane(classe_.oggi);
        for (std::size_t w = 0; w < kSettimaneTendenza; ++w) {
            weeks += QStringLiteral("\n%1: %2")
                         .arg(QString::fromStdString(DalAl(firsts[w], firsts[w] + 6)))
                         .arg(a.settimane[w]);
        }
        trend->setToolTip(weeks);
        Tabella->setItem(row, 5, trend);
        Tabella->setItem(row, 6, Numero(static_cast<long long>(a.fatti)));
        ++row;
    }
    Tabella->setSortingEnabled(true);
    Tabella->sortByColumn(0, Qt::AscendingOrder);

    for (int a = 0; a < kLatoGriglia; ++a) {
        // Only the tables the class plays: the others would be rows of nothing.
        const int table = a + kFattoreMinimo;
        Griglia->setRowHidden(a, table < classe_.tabellinaMin || table > classe_.tabellinaMax);
        for (int b = 0; b < kLatoGriglia; ++b) {
            auto* item = new QTableWidgetItem;
            const auto x = static_cast<std::size_t>(a);
            const auto y = static_cast<std::size_t>(b);
            const QString fact =
                QStringLiteral("%1 \u00D7 %2: ").arg(a + kFattoreMinimo).arg(b + kFattoreMinimo);
            const std::optional<int> right = classe_.giuste[x][y].Percento();
            if (classe_.sannoBene[x][y] && (classe_.chiesto[x][y] == 0 || !right)) {
                // As in a child's grid: never asked is not "nobody knows it".
                item->setBackground(TFrmProgressi::Colore(Padronanza::MaiChiesta));
                item->setText(TFrmProgressi::Simbolo(Padronanza::MaiChiesta));
            } else if (classe_.sannoBene[x][y]) {
                item->setBackground(ColoreQuota(*right / 100.0));
                const QString asked = QStringLiteral("%1 su %2")
                                          .arg(classe_.chiesto[x][y])
                                          .arg(classe_.alunni.size());
                item->setText(QStringLiteral("%1%\n%2").arg(*right).arg(asked));
                item->setData(Qt::AccessibleTextRole,
                              QStringLiteral("%1% giuste, %2").arg(*right).arg(asked));
            }
            if (classe_.sannoBene[x][y]) {
                item->setForeground(Qt::black);
                item->setToolTip(fact + QString::fromStdString(SpiegaFatto(
                                            classe_, {a + kFattoreMinimo, b + kFattoreMinimo})));
            }
            item->setTextAlignment(Qt::AlignCenter);
            Griglia->setItem(a, b, item);
        }
    }
    FitTheRows(Griglia);
    QString missed = QStringLiteral("<b>I fatti che la classe sbaglia di pi\u00F9</b><br>");
    if (classe_.piuSbagliati.empty()) {
        missed += QStringLiteral("Nessuno, per ora.");
    }
    for (const FattoDellaClasse& f : classe_.piuSbagliati) {
        // In the progress window's words: the wrong answers apart from the timeouts.
        missed += QStringLiteral("%1 \u00D7 %2: %3<br>")
                      .arg(f.fatto.first)
                      .arg(f.fatto.second)
                      .arg(QString::fromStdString(TestoDelleMancate(f.misses, f.scadute)));
    }
    if (!classe_.avvisi.empty()) {
        missed += QStringLiteral("<br><b>Da sapere</b><br>");
        for (const std::string& a : classe_.avvisi) {
            missed += QString::fromStdString(a).toHtmlEscaped() + "<br>";
        }
    }
    LbSbagliati->setText(missed);
    BtEsporta->setEnabled(true);
}

void TFrmClasse::Esporta() {
    if (!chooseExportFile || !salva) {
        return;
    }
    const std::optional<QString> path = chooseExportFile(Ui::InDocumenti(nomeEsportazione_));
    if (!path) {
        return;
    }
    salva(
        path->toStdString(), ClasseCsv(classe_),
        [self = QPointer<TFrmClasse>(this), path = *path](const std::optional<std::string>& error) {
            if (!self) {
                return;
            }
            if (error) {
                self->LbEsportato->SetFullText({});
                Ui::ShowBox(self, Ui::BoxKind::Warning,
                            QString::fromStdString(Cp1252ToUtf8(*error)));
                return;
            }
            self->LbEsportato->SetFullText(QStringLiteral("Salvato in ") +
                                           QDir::toNativeSeparators(path));
        });
}

}  // namespace Numerella
