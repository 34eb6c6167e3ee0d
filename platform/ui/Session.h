#pragma once
// A screen driven by a person through another program (erphost serve)
// instead of a script: commands arrive one a line on a file descriptor, the
// script's verbs (platform/ui/Script.h) plus
//
//   state                  send the state again, nothing done
//   window DBGrid1 200     show a grid's rows from the 200th on (1 = first;
//                          of a grouped grid, its lines, group lines too)
//   group DBGrid1 2 collapse   hide (expand: show) the rows of a grid's group
//
// and after each line the whole visible state goes back as one line of JSON:
// the forms shown (modal ones last), their controls with captions, values,
// enabled, visible and focus, grids with a window of their rows, the current
// and the chosen rows (a grouped grid's group lines among them, with their
// summaries; bands and footer sums with their columns; what the grid's draw
// events paint on each other row's cells), colours and fonts a
// control has other than its kind's own, an image's picture as a file of
// the folder, the message or dialog now asked, what the screen wrote to its
// transcript and the command refused, if any. A password edit sends its
// mask, never its text.
#include <cstdint>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/Script.h"

namespace ui {

// A form that shows a document (a report preview): the session writes it as
// a PDF into its folder and names the file in the state.
class TDocumentView {
public:
    virtual ~TDocumentView() = default;
    // The document's pages as a PDF file at path.
    virtual void SaveDocumentPdf(const std::string& path) const = 0;
    // Changes whenever the document shown changes (a new report, a new zoom
    // does not count), and differs between views: the session knows a view
    // by its address, which a later one may take.
    virtual int DocumentVersion() const = 0;
};

class TImage;

class TScreenSession : public TCommandSource {
public:
    // in/out: file descriptors of the command lines and of the states;
    // folder: where documents are written (the worker's own).
    TScreenSession(int in, int out, std::string folder);

    // Opens the screen under a keep-going runner and serves commands until
    // the input ends or the last form closes; the last state sent says
    // "ended". False when the screen failed to open.
    bool Run(const std::function<void()>& openScreen);

    // The state as it stands (the transcript and a refusal since the last
    // call included, then forgotten).
    std::string State();
    // Rows a grid's window holds.
    static constexpr int kWindowRows = 60;

    // Asked whenever a message, dialog or modal form shows; a text it returns
    // (a write transaction held while the user is asked, say) goes to the
    // transcript and to standard error.
    std::function<std::string()> CheckWhileAsking;

    bool Next(TScriptCommand& command) override;
    void Asking(const TDialogRequest* request) override;
    void ShowingModal(const TCustomForm& form) override;
    void Refused(const std::string& message) override;

private:
    bool ReadLine(std::string& line);
    // A warning (of WarningWhileAsking) into the transcript, when there is one.
    void Log(const std::string& warning);
    void Send(const std::string& text);
    // The "group" command; the refusal's text, empty when done.
    std::string GroupCommand(const std::string& words);
    // The image's picture written into the folder (again only when it
    // changed); empty when it has none a browser draws.
    std::string PictureFile(const TImage& image);
    friend struct TStateWriter;
    int in_;
    int out_;
    std::string folder_;
    std::string buffer_;  // bytes read past the last line
    std::ostringstream transcript_;
    const TDialogRequest* asking_ = nullptr;
    std::string refusal_;
    bool ended_ = false;
    struct Window {
        int first = 0;         // first row shown (0-based)
        int lastCurrent = -1;  // the current row when last sent
    };
    std::map<std::string, Window> windows_;  // by "form.grid"
    struct Document {
        int version = -1;
        std::string file;
    };
    std::map<const void*, Document> documents_;
    int documentCount_ = 0;
    struct Picture {
        uint64_t hash = 0;
        std::string file;
    };
    std::map<const void*, Picture> pictures_;
    int pictureCount_ = 0;
};

}  // namespace ui
