// The program-wide names of the fields declared with global_arrays_types.h: each refers to
// the field of the default refinement job (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/global_arrays_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {
inline auto& NAMPAR = ::tavrel::job::Default_Job.Arrays.NAMPAR;
inline auto& ILI = ::tavrel::job::Default_Job.Arrays.ILI;
inline auto& NUMPAR = ::tavrel::job::Default_Job.Arrays.NUMPAR;
inline auto& JPOUT = ::tavrel::job::Default_Job.Arrays.JPOUT;
inline auto& IANA = ::tavrel::job::Default_Job.Arrays.IANA;
inline auto& SHF = ::tavrel::job::Default_Job.Arrays.SHF;
inline auto& VLIM1 = ::tavrel::job::Default_Job.Arrays.VLIM1;
inline auto& VLIM2 = ::tavrel::job::Default_Job.Arrays.VLIM2;
inline auto& VL_Ch = ::tavrel::job::Default_Job.Arrays.VL_Ch;
inline auto& DERIV = ::tavrel::job::Default_Job.Arrays.DERIV;
inline auto& VX = ::tavrel::job::Default_Job.Arrays.VX;
inline auto& DVX = ::tavrel::job::Default_Job.Arrays.DVX;
inline auto& VALX = ::tavrel::job::Default_Job.Arrays.VALX;
inline auto& SVALX = ::tavrel::job::Default_Job.Arrays.SVALX;
inline auto& RJAC = ::tavrel::job::Default_Job.Arrays.RJAC;
inline auto& TANN = ::tavrel::job::Default_Job.Arrays.TANN;
inline auto& TANN2 = ::tavrel::job::Default_Job.Arrays.TANN2;
inline auto& HSS = ::tavrel::job::Default_Job.Arrays.HSS;
inline auto& DERSTO = ::tavrel::job::Default_Job.Arrays.DERSTO;
inline auto& SOLUC = ::tavrel::job::Default_Job.Arrays.SOLUC;
inline auto& SPEC_REF = ::tavrel::job::Default_Job.Arrays.SPEC_REF;
inline auto& IREFS = ::tavrel::job::Default_Job.Arrays.IREFS;
inline auto& extraSXinfo = ::tavrel::job::Default_Job.Arrays.extraSXinfo;
inline auto& WGHT = ::tavrel::job::Default_Job.Arrays.WGHT;
inline auto& MLT = ::tavrel::job::Default_Job.Arrays.MLT;
inline auto& ICOD = ::tavrel::job::Default_Job.Arrays.ICOD;
inline auto& IHKL = ::tavrel::job::Default_Job.Arrays.IHKL;
inline auto& Code_ph = ::tavrel::job::Default_Job.Arrays.Code_ph;
inline auto& FF = ::tavrel::job::Default_Job.Arrays.FF;
inline auto& FHASEN = ::tavrel::job::Default_Job.Arrays.FHASEN;
inline auto& HALFL = ::tavrel::job::Default_Job.Arrays.HALFL;
inline auto& HALFG = ::tavrel::job::Default_Job.Arrays.HALFG;
inline auto& GAM = ::tavrel::job::Default_Job.Arrays.GAM;
inline auto& GGI = ::tavrel::job::Default_Job.Arrays.GGI;
inline auto& CCI = ::tavrel::job::Default_Job.Arrays.CCI;
inline auto& ALFI = ::tavrel::job::Default_Job.Arrays.ALFI;
inline auto& BETI = ::tavrel::job::Default_Job.Arrays.BETI;
inline auto& SL_I = ::tavrel::job::Default_Job.Arrays.SL_I;
inline auto& DL_I = ::tavrel::job::Default_Job.Arrays.DL_I;
inline auto& ASFA = ::tavrel::job::Default_Job.Arrays.ASFA;
inline auto& BSFA = ::tavrel::job::Default_Job.Arrays.BSFA;
inline auto& FOBS = ::tavrel::job::Default_Job.Arrays.FOBS;
inline auto& SIGM = ::tavrel::job::Default_Job.Arrays.SIGM;
inline auto& CORR = ::tavrel::job::Default_Job.Arrays.CORR;
inline auto& REFS = ::tavrel::job::Default_Job.Arrays.REFS;
inline auto& Mhv = ::tavrel::job::Default_Job.Arrays.Mhv;
inline auto& TXV = ::tavrel::job::Default_Job.Arrays.TXV;
inline auto& Y = ::tavrel::job::Default_Job.Arrays.Y;
inline auto& VAR = ::tavrel::job::Default_Job.Arrays.VAR;
inline auto& YC = ::tavrel::job::Default_Job.Arrays.YC;
inline auto& BK = ::tavrel::job::Default_Job.Arrays.BK;
inline auto& KR = ::tavrel::job::Default_Job.Arrays.KR;
inline auto& IWW = ::tavrel::job::Default_Job.Arrays.IWW;
inline auto& Allocated_Memory = ::tavrel::job::Default_Job.Arrays.Allocated_Memory;
inline auto& Memory_Limit = ::tavrel::job::Default_Job.Arrays.Memory_Limit;
}  // namespace tavrel
