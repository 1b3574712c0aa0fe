/*
 * Builds one QAction per row of the command table and serves the menus, toolbars and pop-up menus
 * from those actions, reachable both by enumerator (a vector indexed by id) and by object name (a
 * map). The constructor checks that the table gives each enumerator exactly one row and stops the
 * program otherwise; every action starts disabled until updateStates() asks each row's handler and
 * predicate. Triggering an action runs the row's handler on the window and then marks the window
 * changed. Menu-caption entries are extra actions, made on first use, that follow the original's
 * enabled state and forward their clicks to it.
 */
#include "gui/app/Commands.h"

#include "gui/MainWindow.h"
#include "gui/app/CommandTable.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMetaEnum>
#include <QToolBar>

namespace tv::gui {

namespace {

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// A linear search of the table; an id with no row stops the program with qFatal.
const TCommandRow& rowOf(TCommand::Id id)
{
    for (const TCommandRow& row : commandTable())
        if (row.id == id)
            return row;
    qFatal("The command table has no row for %s", qPrintable(TCommand::name(id)));
}

// The row's own shortcut first (the menus show it), then the standard keys of the command.
QList<QKeySequence> shortcutsOf(const TCommandRow& row)
{
    QList<QKeySequence> keys;
    // An empty shortcut string means none; the pointer is read, so a row gives "" rather than
    // nullptr.
    if (*row.shortcut)
        keys << QKeySequence(text(row.shortcut));
    // A standard key may bind several sequences on a platform; a sequence already listed is
    // skipped, so a row shortcut of "Ctrl+C" and a standard binding that is also Ctrl+C leave one
    // entry.
    for (const TStandardKeyRow& standard : standardKeyTable())
        if (standard.id == row.id)
            for (const QKeySequence& k : QKeySequence::keyBindings(standard.key))
                if (!keys.contains(k))
                    keys << k;
    return keys;
}

} // namespace

QString TCommand::name(Id id)
{
    return QString::fromLatin1(QMetaEnum::fromType<Id>().valueToKey(id));
}

TCommands::TCommands(TMainWindow& window) : m_window(window)
{
    // The enumerators carry no explicit values, so they run from 0 to keyCount() - 1 and each id
    // is its own index into m_actions.
    const int count = QMetaEnum::fromType<TCommand::Id>().keyCount();
    m_actions.assign(static_cast<std::size_t>(count), nullptr);
    for (const TCommandRow& row : commandTable()) {
        QAction*& slot = m_actions.at(static_cast<std::size_t>(row.id));
        // A slot already filled means a second row for the same id, which stops the program.
        if (slot)
            qFatal("The command table has two rows for %s", qPrintable(TCommand::name(row.id)));
        auto* a = new QAction(text(row.caption), &window);
        a->setObjectName(TCommand::name(row.id));
        a->setProperty("category", text(row.category));
        if (row.hint) {
            a->setToolTip(text(row.hint));
            a->setStatusTip(text(row.hint));
        }
        a->setShortcuts(shortcutsOf(row));
        // Disabled until the first updateStates() runs the row's predicate.
        a->setEnabled(false);
        if (const auto handler = row.handler)
            connect(a, &QAction::triggered, this, [this, handler, id = row.id] {
                handler(m_window);
                // Commands change records in many ways; the autosave skips a write
                // when nothing did. Save itself has just written everything.
                if (id != TCommand::SaveDatabase)
                    m_window.changed();
            });
        window.addAction(a);
        slot = a;
        m_byName[a->objectName()] = a;
    }
    // Every enumerator must have met a row above; a null slot is fatal.
    for (int id = 0; id < count; ++id)
        if (!m_actions[static_cast<std::size_t>(id)])
            qFatal("The command table has no row for %s", qPrintable(TCommand::name(TCommand::Id(id))));
}

QAction* TCommands::action(TCommand::Id id) const
{
    return m_actions.at(static_cast<std::size_t>(id));
}

QAction* TCommands::action(const QString& name) const
{
    const auto it = m_byName.find(name);
    return it == m_byName.end() ? nullptr : it->second;
}

void TCommands::run(TCommand::Id id)
{
    QAction* a = action(id);
    // The enabled state is the one the last updateStates() set.
    if (a->isEnabled())
        a->trigger();
}

void TCommands::updateStates()
{
    for (const TCommandRow& row : commandTable())
        action(row.id)->setEnabled(row.handler && (!row.enabled || row.enabled(m_window)));
}

QAction* TCommands::menuCaptionAction(TCommand::Id id)
{
    // For About the entry is named "AboutMenuEntry"; it is kept in m_byName, so later calls return
    // the same action.
    const QString name = TCommand::name(id) + QStringLiteral("MenuEntry");
    if (QAction* made = action(name))
        return made;
    QAction* original = action(id);
    auto* entry = new QAction(text(rowOf(id).menuCaption), &m_window);
    entry->setObjectName(name);
    entry->setEnabled(original->isEnabled());
    // Each setEnabled() on the original emits changed(), so the entry copies every state
    // updateStates() sets.
    connect(original, &QAction::changed, entry,
            [entry, original] { entry->setEnabled(original->isEnabled()); });
    // The entry only forwards: the handler and the window's changed() run once, through the
    // original.
    connect(entry, &QAction::triggered, original, &QAction::trigger);
    m_byName[name] = entry;
    return entry;
}

void TCommands::setToolBarLabels(std::initializer_list<std::pair<TCommand::Id, const char*>> labels)
{
    for (const auto& [id, label] : labels)
        action(id)->setIconText(QString::fromUtf8(label));
}

void TCommands::addTo(QWidget* menuOrToolBar, std::initializer_list<TCommandEntry> entries)
{
    for (const TCommandEntry& e : entries) {
        // A separator's id is ignored; only a QMenu or a QToolBar gets one, any other widget none.
        if (e.kind == TCommandEntry::Kind::Separator) {
            if (auto* menu = qobject_cast<QMenu*>(menuOrToolBar))
                menu->addSeparator();
            else if (auto* bar = qobject_cast<QToolBar*>(menuOrToolBar))
                bar->addSeparator();
            continue;
        }
        menuOrToolBar->addAction(e.kind == TCommandEntry::Kind::MenuCaption ? menuCaptionAction(e.id)
                                                                            : action(e.id));
    }
}

} // namespace tv::gui
