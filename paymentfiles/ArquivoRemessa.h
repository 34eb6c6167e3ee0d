#pragma once
// The remittance text file: fixed-width records, each checked against its
// layout's width as it is written, in Windows-1252 with CR LF line ends. The
// file is built under a temporary name beside its final one and only gets
// its sendable name through Publica, after the file check has passed.
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

// Directory and file name joined with exactly one separator.
std::string JuntaCaminho(std::string_view diretorio, std::string_view nome);

class TArquivoRemessa {
public:
    // Creates (or empties) the temporary file beside caminhoFinal; records
    // are expected to be tamanhoRegistro characters long unless Grava says
    // otherwise.
    TArquivoRemessa(std::string caminhoFinal, int tamanhoRegistro);
    ~TArquivoRemessa();
    TArquivoRemessa(const TArquivoRemessa&) = delete;
    TArquivoRemessa& operator=(const TArquivoRemessa&) = delete;

    // Writes one record as one line. A record whose length differs from the
    // layout's raises rtl::Exception naming the record, and nothing of it is
    // written.
    void Grava(std::string_view nomeRegistro, std::string_view registro);
    void Grava(std::string_view nomeRegistro, std::string_view registro, int tamanho);
    // Flushes and closes; raises when the file could not be written whole.
    void Fecha();
    // Renames the closed file to its final name. Unless substituir is set an
    // existing file of that name is never replaced (raises instead).
    void Publica(bool substituir);
    // Takes the sendable name away again (the batch update failed after
    // Publica); the file goes back to its temporary name.
    void Despublica();

    const std::string& CaminhoFinal() const { return final_; }
    const std::string& CaminhoTemporario() const { return temporario_; }
    int64_t Linhas() const { return linhas_; }

private:
    std::string final_;
    std::string temporario_;
    int tamanho_;
    std::ofstream out_;
    int64_t linhas_ = 0;
    bool fechado_ = false;
};
