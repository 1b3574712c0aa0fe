#pragma once

#include "core/Stationery.h"

#include <QDialog>

class QLineEdit;

namespace tv {
class IUserInterface;
} // namespace tv

namespace tv::gui {

class TStationeryEditor;
class TStationeryMacros;

// The stationery dialog: a stationery's name, sender and the values the
// tab's panel shows. "OK" runs the checks and stays open after a failure.
class TEditStationeryForm : public QDialog
{
    Q_OBJECT
public:
    TEditStationeryForm(const TStationeryList& list, IUserInterface& ui, TStationeryMacros* palette,
                        QWidget* parent = nullptr);

    // `editing` is the stationery being edited (its own name is no clash),
    // none when a new one is added.
    void prepare(const QString& caption, const TStationery& values, const TStationery* editing);
    // The values as the dialog holds them, on top of those it was prepared with.
    TStationery values() const;

    QLineEdit* nameEdit() const { return m_name; }
    QLineEdit* fromEdit() const { return m_from; }
    TStationeryEditor* editor() const { return m_editor; }

    void done(int result) override;

private:
    const TStationeryList& m_list;
    IUserInterface& m_ui;
    QLineEdit* m_name;
    QLineEdit* m_from;
    TStationeryEditor* m_editor;
    TStationery m_base;
    const TStationery* m_editing = nullptr;
};

} // namespace tv::gui
