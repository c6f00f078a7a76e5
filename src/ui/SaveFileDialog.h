#pragma once

#include <QFileDialog>

// The save dialog of files of one type: the file it answers is the one that will be written,
// the type's extension appended when the typed name lacks it, and the question before replacing a
// file is asked about that file. (QFileDialog appends its default suffix only to names without a
// dot, and asks about the name as typed: "x.old" would replace "x.old.csv" without a word.)
class SaveFileDialog : public QFileDialog
{
    Q_OBJECT
public:
    SaveFileDialog(QWidget *parent, const QString &caption, const QString &directory,
                   QString extension);

    // `path`, with ".<extension>" unless it ends in it already (in any case).
    static QString withExtension(const QString &path, const QString &extension);

    // The file to write: the chosen one with the extension; empty before a file is chosen.
    QString chosenFile() const;

public slots:
    void accept() override;

private:
    // Asks whether the existing `path` may be replaced.
    bool confirmReplacing(const QString &path);

    QString m_extension;
};
