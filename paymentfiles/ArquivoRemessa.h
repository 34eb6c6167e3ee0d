#pragma once
// The remittance text file: fixed-width records, each checked against its
// layout's width as it is written, in plain ASCII with CR LF line ends. The
// file is built under a temporary name of its own in its final folder (made
// exclusively, never through a symbolic link) and only gets its sendable
// name through Publica, after the file check passed and the batch update was
// committed.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Directory and file name joined with exactly one separator.
std::string JuntaCaminho(std::string_view diretorio, std::string_view nome);

// The two paths name one directory entry however they are spelled: the same
// name in the same folder (known by device and inode once it exists, so a
// link to the folder, "/./" or "//" make no other folder), or one file
// standing under both (a hard link).
bool MesmoArquivo(const std::string& a, const std::string& b);

// Gives a committed file its final name: renames temporario to final without
// replacing anything there and makes the rename durable. True when final holds
// the file afterwards (also when another run got there first); false when the
// temporary file is gone and nothing stands under the final name.
bool PublicaArquivoRemessa(const std::string& temporario, const std::string& final);

// What a committed file left under its temporary name (a run stopped between
// the commit and the rename) became when a later run looked at it.
enum class ArquivoPendente {
    Publicado,    // the final name holds it now (or held it already)
    NomeOcupado,  // another file stands at the final name: left for a person to look at
    Sumiu,        // under neither name: left for a person to look at
};
ArquivoPendente ConcluiArquivoPendente(const std::string& temporario, const std::string& final);

// Removes the temporary files of runs that stopped before their batch was
// committed: those in diretorio that no run holds (each run locks its own)
// and for which pendente (asked only then) is false, as a batch committed
// with its file under that name is finished by the next run instead. The
// names removed.
std::vector<std::string> RemoveTemporariosAbandonados(const std::string& diretorio,
                                                      const std::function<bool(const std::string&)>& pendente);

class TArquivoRemessa {
public:
    // Creates a new temporary file beside caminhoFinal; records are expected
    // to be tamanhoRegistro characters long unless Grava says otherwise.
    // Unless published or kept (Conserva) the file is removed with the object.
    TArquivoRemessa(std::string caminhoFinal, int tamanhoRegistro);
    ~TArquivoRemessa();
    TArquivoRemessa(const TArquivoRemessa&) = delete;
    TArquivoRemessa& operator=(const TArquivoRemessa&) = delete;

    // Writes one record as one line. A record whose length differs from the
    // layout's raises rtl::Exception naming the record, and nothing of it is
    // written. A control character is written as a blank, so that a text
    // field with a line break keeps the record whole; a character outside
    // ASCII as its plain letter or a blank (CaracteresDoLeiaute).
    void Grava(std::string_view nomeRegistro, std::string_view registro);
    void Grava(std::string_view nomeRegistro, std::string_view registro, int tamanho);
    // The same, the record's name made only for the message of a refused one.
    void Grava(const std::function<std::string()>& nomeRegistro, std::string_view registro);
    // Writes out, syncs to the disk and closes; raises when the file could not
    // be written whole.
    void Fecha();
    // Renames the closed file to its final name. Unless substituir is set an
    // existing file of that name is never replaced (raises instead).
    void Publica(bool substituir);
    // A batch was committed with the file under its temporary name: it stays
    // there whatever happens next, for the next run or a person to finish.
    void Conserva();

    const std::string& CaminhoFinal() const { return final_; }
    const std::string& CaminhoTemporario() const { return temporario_; }
    int64_t Linhas() const { return linhas_; }

private:
    void GravaRegistro(const std::function<std::string()>& nomeRegistro, std::string_view registro, int tamanho);
    void Descarrega();

    std::string final_;
    std::string temporario_;
    int tamanho_;
    int fd_ = -1;
    int trava_ = -1;  // holds the lock from creation to destruction
    std::string buffer_;
    int64_t linhas_ = 0;
    bool fechado_ = false;
    bool publicado_ = false;
    bool conservado_ = false;
};
