// erphost mail: the mail service of the host. It sends every queued e-mail
// notification (KORVA.NOTIFICACAO of type "E" not sent yet) through the SMTP
// server of the settings, with its KORVA.NOTIFICACAO_ANEXO rows attached, and
// marks each one sent once the server accepted it. A notification the server
// refused stays queued; the others go on.
#include <ostream>

#include "host/Erphost.h"
#include "host/HostDatabase.h"
#include "host/HostSession.h"
#include "platform/net/SmtpClient.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace erphost {

namespace {

struct Queued {
    int64_t id = 0;
    net::TMensagemEmail message;
};

std::vector<std::string> Addresses(const std::string& list) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t end = list.find(';', start);
        const std::string item = rtl::Trim(list.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (!item.empty()) out.push_back(item);
        if (end == std::string::npos) return out;
        start = end + 1;
    }
}

std::vector<Queued> ReadQueue(db::Connection& c) {
    std::vector<Queued> queue;
    auto st = c.Prepare(
        "SELECT ID_NOTIFICACAO, REMETENTE, DESTINATARIO, ASSUNTO, MENSAGEM FROM KORVA.NOTIFICACAO "
        "WHERE TIPO = 'E' AND NVL(ENVIADO, 0) = 0 ORDER BY ID_NOTIFICACAO");
    while (st->Step()) {
        Queued q;
        q.id = static_cast<int64_t>(st->Column(0).AsFloat());
        q.message.Remetente = rtl::Trim(st->Column(1).AsString());
        q.message.Destinatarios = Addresses(st->Column(2).AsString());
        q.message.Assunto = st->Column(3).AsString();
        q.message.Corpo = st->Column(4).AsString();
        queue.push_back(std::move(q));
    }
    for (Queued& q : queue) {
        auto an = c.Prepare(
            "SELECT NOME_ARQUIVO, ANEXO FROM KORVA.NOTIFICACAO_ANEXO WHERE ID_NOTIFICACAO = :1 "
            "ORDER BY ID_NOTIFICACAO_ANEXO");
        an->Bind(0, rtl::Variant(static_cast<double>(q.id)));
        while (an->Step()) {
            net::TAnexoEmail a;
            a.Nome = an->Column(0).AsString();
            const rtl::Variant bytes = an->Column(1);
            if (bytes.Type() == rtl::VarType::Blob) a.Conteudo.assign(bytes.AsBlob().begin(), bytes.AsBlob().end());
            else a.Conteudo = bytes.AsString();
            q.message.Anexos.push_back(std::move(a));
        }
    }
    return queue;
}

}  // namespace

int RunMail(CommandContext& context) {
    Arguments args(context.args);
    args.ExpectNoMore();
    // Settings first: a wrong one stops the run before anything is read.
    net::TSmtpClient smtp(net::TSmtpSettings::FromSettings());
    auto c = OpenSession(context.options);
    const std::vector<Queued> queue = ReadQueue(*c);
    int sent = 0, failed = 0;
    for (const Queued& q : queue) {
        const std::string name = "notification " + std::to_string(q.id);
        try {
            smtp.Envia(q.message);
        } catch (const std::exception& e) {
            ++failed;
            context.out << name << ": not sent: " << e.what() << "\n";
            continue;
        }
        // Only a row still queued is marked: another sender may have taken it meanwhile.
        const int64_t rows =
            c->Execute("UPDATE KORVA.NOTIFICACAO SET ENVIADO = 1 WHERE ID_NOTIFICACAO = :1 AND NVL(ENVIADO, 0) = 0",
                       {rtl::Variant(static_cast<double>(q.id))});
        ++sent;
        std::string to;
        for (const std::string& d : q.message.Destinatarios) to += (to.empty() ? "" : ";") + d;
        context.out << name << ": sent to " << to << " (" << q.message.Anexos.size() << " attachment"
                    << (q.message.Anexos.size() == 1 ? "" : "s") << ")" << (rows == 1 ? "" : ", already marked sent")
                    << "\n";
    }
    context.out << sent << " sent, " << failed << " not sent\n";
    return failed ? 1 : 0;
}

}  // namespace erphost
