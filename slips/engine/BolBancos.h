/*
 * Declares one free function per bank code, each taking the registry it should add its bank to.
 * The registry class is merely forward-declared, which is enough for a reference parameter and
 * keeps its definition out of the units that include this header. Adding a bank takes a
 * declaration here and a definition in that bank's own unit.
 */
#pragma once
// Registration of each bank's rule class (one unit per bank).
class TBolRegistroBancos;

// A declaration registers nothing by itself: the function has to be called with a live registry
// before that bank can be found there.
void RegistrarBolBanco001(TBolRegistroBancos& registro);
void RegistrarBolBanco004(TBolRegistroBancos& registro);
void RegistrarBolBanco021(TBolRegistroBancos& registro);
void RegistrarBolBanco033(TBolRegistroBancos& registro);
void RegistrarBolBanco094(TBolRegistroBancos& registro);
void RegistrarBolBanco104(TBolRegistroBancos& registro);
void RegistrarBolBanco212(TBolRegistroBancos& registro);
void RegistrarBolBanco224(TBolRegistroBancos& registro);
void RegistrarBolBanco237(TBolRegistroBancos& registro);
void RegistrarBolBanco246(TBolRegistroBancos& registro);
void RegistrarBolBanco275(TBolRegistroBancos& registro);
void RegistrarBolBanco329(TBolRegistroBancos& registro);
void RegistrarBolBanco341(TBolRegistroBancos& registro);
void RegistrarBolBanco347(TBolRegistroBancos& registro);
void RegistrarBolBanco356(TBolRegistroBancos& registro);
void RegistrarBolBanco399(TBolRegistroBancos& registro);
void RegistrarBolBanco409(TBolRegistroBancos& registro);
void RegistrarBolBanco422(TBolRegistroBancos& registro);
void RegistrarBolBanco453(TBolRegistroBancos& registro);
void RegistrarBolBanco457(TBolRegistroBancos& registro);
void RegistrarBolBanco479(TBolRegistroBancos& registro);
void RegistrarBolBanco604(TBolRegistroBancos& registro);
void RegistrarBolBanco643(TBolRegistroBancos& registro);
void RegistrarBolBanco653(TBolRegistroBancos& registro);
void RegistrarBolBanco707(TBolRegistroBancos& registro);
void RegistrarBolBanco745(TBolRegistroBancos& registro);
void RegistrarBolBanco748(TBolRegistroBancos& registro);
void RegistrarBolBanco756(TBolRegistroBancos& registro);
