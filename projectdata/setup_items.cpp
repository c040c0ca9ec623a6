/*
 * Defines the fixed table that gives each setup item its index, name, type, default and unit rule,
 * and does the work that rests on it: filling defaults, looking items up by name and rescaling
 * values for another drawing unit. A row's position is the item's identity, which compile-time
 * checks enforce, so the functions index the table directly. The values live in an array that the
 * caller owns and passes as a span. When a file holds fewer items than the table, the order is
 * fillSetupDefaults, then the items read, then scaleItemsMissingFromOlderFile; applyUnitChange
 * later converts a whole array. The last functions work on the flag bits of item 3 and leave the
 * array alone.
 */
#include "projectdata/setup_items.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

// ---- SetupItem ----------------------------------------------------------------------------

void SetupItem::dropText() { std::string().swap(m_text); }

// Copies exactly text.size() bytes, so the view needs no terminating zero and zero bytes inside it
// are kept. The item owns its copy, and the caller's buffer may go away afterwards.
void SetupItem::setText(std::string_view text)
{
    m_type = kSetupText;
    m_text.assign(text.data(), text.size());
}

// Like the other non-text setters, this first gives up the text through dropText, which swaps with
// an empty string because clear() would normally keep the allocated buffer. The numeric members of
// the former type are not reset, so a getter is meaningful just for the current type code.
void SetupItem::setPoint(const SetupPoint& point)
{
    dropText();
    m_type = kSetupPoint;
    m_point = point;
}

void SetupItem::setReal(double value)
{
    dropText();
    m_type = kSetupReal;
    m_real = value;
}

void SetupItem::setShort(int16_t value)
{
    dropText();
    m_type = kSetupShort;
    m_short = value;
}

// Changes the type without supplying a value. Going from text to text keeps the string, and any
// other change leaves it empty. The short, real and point members stay as they were, so after a
// switch to one of those types the item shows whatever that member last held until a setter runs.
void SetupItem::setTypeCode(int16_t code)
{
    if (code != kSetupText)
        dropText();
    else if (m_type != kSetupText)
        m_text.clear();
    m_type = code;
}

// ---- The item table -----------------------------------------------------------------------

namespace {

using enum SetupUnitRule;

// The four builders fill the default that belongs to their type and leave the others null or zero,
// so typeCode decides which default may be read. The casts to int16_t do not check the range: a
// default of 40000 would wrap to -25536 without an error.
constexpr SetupItemDef i16(int index, const char* name, int value, SetupUnitRule rule = None)
{
    return {static_cast<int16_t>(index), name, kSetupShort, nullptr, 0.0, static_cast<int16_t>(value), {}, rule};
}

constexpr SetupItemDef real(int index, const char* name, double value, SetupUnitRule rule = None)
{
    return {static_cast<int16_t>(index), name, kSetupReal, nullptr, value, 0, {}, rule};
}

// Text and point rows take no unit rule. This matters to applyUnitChange, which for any rule but
// None calls setReal or setShort and would thereby replace the text or point.
constexpr SetupItemDef text(int index, const char* name, const char* value)
{
    return {static_cast<int16_t>(index), name, kSetupText, value, 0.0, 0, {}, None};
}

constexpr SetupItemDef point(int index, const char* name, double x, double y, double z)
{
    return {static_cast<int16_t>(index), name, kSetupPoint, nullptr, 0.0, 0, {x, y, z}, None};
}

// One row per item, in index order: index, name, default, unit rule.
constexpr SetupItemDef kItems[] = {
    real(0, "SQPAV", 0.0),
    i16(1, "ETIDIRETTRICE", 0),
    i16(2, "ALLINMURO", 1),
    i16(3, "CALC_INT_SEZ", 0),
    real(4, "DISCMURO", 60.0, Length),
    real(5, "SFTMTCM", 1.0, UnitFactor),
    i16(6, "RAPSCALEPROSP", 1),
    i16(7, "SAPRI_AUTO", 1),
    i16(8, "SCALADINTER", 1),
    i16(9, "DLGOGGETTO", 1),
    text(10, "SFILEARTICOLI", "BART"),
    i16(11, "DESCTOCOMP", 0),
    i16(12, "SCOMPUTO01", 0),
    real(13, "SRAPPORTO_UM", 0.01, UnitRatio),
    real(14, "CINTOMIN", 0.0, Area),
    real(15, "CNONDETRAI", 0.0, Area),
    i16(16, "CIFRE_COMPUTO", 2),
    real(17, "AREAMENOINF", 0.0, Length),
    real(18, "AREAMENOSUP", 0.0, Length),
    text(19, "NOMEFILEUA", "TMS_TAB1"),
    i16(20, "SCIFRE_QUOTE", 0, Decimals),
    real(21, "SDIST_QUOTE", 70.0, Length),
    real(22, "SPOSYQUOTE", 70.0, Length),
    real(23, "SDIST_QUOTEP", 5.0, Length),
    real(24, "SPOSYQUOTEP", 5.0, Length),
    i16(25, "SALLINTXTQ", 11),
    real(26, "SQSOGLIA_TEDIT", 30.0, Length),
    real(27, "SQ_SPOSTAMENTO", 25.0, Length),
    real(28, "SQSPOSTA_COMP", 35.0, Length),
    real(29, "SQEEXTENS", 30.0, Length),
    real(30, "SQEMINQUOT", 0.0, Length),
    text(31, "CLAYERSOL", "SOLAI"),
    real(32, "CSPESS_SOLAIO", 25.0, Length),
    real(33, "CINTRADO", 275.0, Length),
    text(34, "CSTILESOLAIO", "ANGLE"),
    real(35, "CANGCAMPS", 0.0),
    i16(36, "S_INVISVERT", 0),
    i16(37, "CTRATTEGGIO01", 0),
    i16(38, "COSNAP", 1),
    text(39, "CSTILETETTI", "COPPO"),
    text(40, "CLAYERTET", "TETTI"),
    real(41, "CSPESS_TETTI", 30.0, Length),
    i16(42, "COP_PENDENZA", 1),
    real(43, "CANGCAMPT", 0.0),
    real(44, "CPENDENZAF", 30.0),
    real(45, "CQGRONDA", 650.0, Length),
    real(46, "CCORNICIONE", 20.0, Length),
    i16(47, "CDOVEQGRO", 0),
    i16(48, "CLEGAMEQP", 0),
    i16(49, "CGENERA2D", 0),
    real(50, "PENDFFRONT", 40.0),
    i16(51, "CAPANSMUSSO", 0),
    i16(52, "LARGHSMUSSO", 1),
    real(53, "QGRONDASMUSSO", 680.0, Length),
    real(54, "LGRONDASMUSSO", 300.0, Length),
    real(55, "CORNIFRONTALI", 30.0, Length),
    text(56, "CSTILETRATT3D", "ANSI31"),
    text(57, "CLAYERTRATT3D", "TRATT3D"),
    real(58, "SCALATRATT3D", 4.0, Length),
    real(59, "CANGTRATT3D", 0.0),
    text(60, "CSTILETMURO", "PIETRA"),
    real(61, "CANGTMURO", 0.0),
    real(62, "CLINFTMURO", 80.0, Length),
    real(63, "CLSUPTMURO", 270.0, Length),
    text(64, "CLAYERTRATTPAV", "TRATTPAV"),
    text(65, "CSTILETRATTPAV", "ANGLE"),
    real(66, "CANGTRATTPAV", 0.0),
    real(67, "SCALATRATTPAV", 4.0, Length),
    text(68, "ULTIMOTMURO", "Muro Generico"),
    real(69, "MDPLINESTART", 30.0, Length),
    real(70, "MDPLINEEND", 30.0, Length),
    i16(71, "MTRIMAUTO", 1),
    real(72, "CDISTQUOTE", 30.0, Length),
    i16(73, "CQUOTETIPO", 1),
    i16(74, "CQUOTEPREC", 2, Decimals),
    i16(75, "CQUOTESTILE", 0),
    i16(76, "SQPORIENT", 1),
    i16(77, "SQPTIPOQ", 1),
    i16(78, "CHIUSURA_SUP", 0),
    i16(79, "VIS_MUROCURVO", 1),
    i16(80, "M3D_CLOSECOL", 1),
    i16(81, "SQETIPOQ", 0),
    i16(82, "SQEORIENT", 1),
    i16(83, "SOPZIONE_PUNTI", 1),
    real(84, "DLINEDISTE", 4.0, Length),
    real(85, "DLINEMSPES", 15.0, Length),
    real(86, "DLINEMASPE", 50.0, Length),
    real(87, "PARA_SPESS", 10.0, Length),
    real(88, "PARA_BASE_INI", 0.0, Length),
    real(89, "PARA_BASE_FIN", 0.0, Length),
    real(90, "PARA_H_INI", 100.0, Length),
    real(91, "PARA_H_FIN", 100.0, Length),
    text(92, "PARA_LAYERNAME", "PARAPETTI"),
    i16(93, "PARA_SPIGOLIV", 0),
    i16(94, "NOCONF_EDIFEX", 0),
    i16(95, "SFATSCALA", 50),
    point(96, "QUOTE_PRIFZERO", 0, 0, 0),
    real(97, "QUOTE_VRIFZERO", 0.0),
    text(98, "ULTIMO_FMASTER", "F1"),
    text(99, "CUBLOCCO", "IP1"),
    text(100, "ULAYERBLOCK", "0"),
    text(101, "ULTIMORIFTAB", ""),
    i16(102, "ULTIMORIFRIGA", 0),
    point(103, "PRT_ORIGINE", 0, 0, 0),
    real(104, "PRITAGLIOZMIN", 0.0, Length),
    real(105, "PRITAGLIOZMAX", 150.0, Length),
    real(106, "CCOMPHALT", 200.0, Length),
    real(107, "OFFSETCLVAL", 10.0, Length),
    real(108, "IMPPLOTSCALA", 10.0),
    text(109, "CAT_NGRUPPO", ""),
    text(110, "CAT_NBLOCCO", ""),
    text(111, "STILETQUOTE", "EDFXQUOTE"),
    i16(112, "GEN3DPIL", 1),
    text(113, "STILETESTOUA1", "EDFXTITOLI"),
    text(114, "STILETESTOUA2", "EDFXVALORI"),
    i16(115, "MOSTRAPRPRINC", 0),
    i16(116, "SUFFISSOPORTA", 1),
    i16(117, "SUFFISSOFINES", 1),
    text(118, "NOMEFILEOA", "EDFXOA01"),
    i16(119, "NOCALCOLOUA", 0),
    i16(120, "LDEMOSUFFIX", 0),
    text(121, "LDEMOCONCAT", "X"),
    i16(122, "APPOGGIOCOM", 0),
    i16(123, "VXDSTATE", 69),
    text(124, "ULAYERMURO", "2DMURI"),
    i16(125, "PENDINGRADI", 0),
    i16(126, "QNORMDIN", 0),
    i16(127, "ARROTUNQUARTO", 0),
    i16(128, "SEPDECVIRG", 0),
    i16(129, "EDFXLAYERQP", 0),
    i16(130, "GENPOLICONT", 0),
    text(131, "LAYERPOLI", "2DCONTORNI"),
    text(132, "LAYER_2DQUOTE", "2DQ_E"),
    text(133, "LAYER_2DQUOTEP", "2DQ_I"),
    i16(134, "INS_APER_SOLO3D", 0),
    i16(135, "PARA_GEN2D", 0),
    i16(136, "PARA_ONQPAV", 0),
    text(137, "SETCOR_LAYERNAME", "3DSCALE_CO"),
    i16(138, "SETCOR_TIPOCOR", 0),
    i16(139, "SETCOR_NUMLATIR", 4),
    i16(140, "SETCOR_POSCOR", 0),
    real(141, "SETCOR_LARGH", 6.0, Length),
    real(142, "SETCOR_ALTE", 90.0, Length),
    real(143, "SETCOR_PEMAX", 60.0, Length),
    real(144, "SETCOR_SPESS", 4.0, Length),
    real(145, "SETCOR_DISTR", 25.0, Length),
    real(146, "SETCOR_RAGGIOR", 5.0, Length),
    real(147, "SETCOR_MENOZLAT", 5.0, Length),
    text(148, "SETCOR_LAYERRING", "3DSCALE_RI"),
    text(149, "SETSCA_LAYERBASE", "SCALE"),
    i16(150, "SETSCA_SPECALZA", 0),
    real(151, "SETSCA_DINTERP", 300.0, Length),
    text(152, "SETSCA_LAYERPEDA", "3DSCALE_PE"),
    text(153, "SETSCA_LAYERALZA", "3DSCALE_AL"),
    text(154, "SETSCA_LAYERSTRU", "3DSCALE"),
    text(155, "SETSCA_LAYER2DSC", "2DSCALE"),
    text(156, "SETSCA_LAYER2DSR", "2DSCALE_SEZ"),
    text(157, "SETSCA_LAYER2DSF", "2DSCALE_F"),
    i16(158, "SETSCA_TIPOSPORG", 0),
    i16(159, "SETSCA_MODINFERI", 1),
    i16(160, "SETSCA_RAPPARTEN", 0),
    i16(161, "SETSCA_RAPARRIVO", 1),
    real(162, "SETSCA_SPOGRAD", 2.0, Length),
    real(163, "SETSCA_SPESSPO", 3.0, Length),
    real(164, "SETSCA_DZGRADI", 13.0, Length),
    real(165, "SETSCA_DXGRADI", 15.0, Length),
    real(166, "SETSCA_SPESPIA", 20.0, Length),
    real(167, "SETSCA_SPESRAM", 15.0, Length),
    real(168, "SETSCA_QUOSEZ", 140.0, Length),
    real(169, "SETSCA_DLINSEZ", 7.0, Length),
    i16(170, "SETSCA_SNAPDRAG", 0),
    real(171, "SETSCA_LARSCALA", 110.0, Length),
    real(172, "SETSCA_PEDSCALA", 30.0, Length),
    real(173, "SETSCA_DIMFREC", 15.0, Length),
    real(174, "SETSCA_ZPASSAGGI", 210.0, Length),
    i16(175, "SETSCA_UPEDASUQPA", 0),
    i16(176, "SETCOM_DETSCAINT", 1),
    i16(177, "SETCOM_DETPILINT", 1),
    real(178, "SETCOM_ZSCALE", 140.0, Length),
    i16(179, "SETSEZ_COLLAYER", 0),
    i16(180, "SETSEZ_GENESPLO", 1),
    i16(181, "SETM3D_MANTST3D", 0),
    i16(182, "SETM3D_LDIP2D", 0),
    text(183, "ULTIMODESTTAB", ""),
    real(184, "SETTRA_LARGHEZ", 10.0, Length),
    real(185, "SETTRA_ALTEZZA", 18.0, Length),
    real(186, "SETTRA_DISTANZ", 80.0, Length),
    text(187, "SETTRA_LAYEREN", "TRAVETTI"),
    text(188, "SETCOP_LAYERCOSTR", "LCOSTRUZIONE"),
    real(189, "SETCOP_ALTLCOSTR", 180.0, Length),
    real(190, "SETCOP_ALTQLFUN", 140.0, Length),
    text(191, "SETCON_LAYEREN", "3DCORNICIONI"),
    real(192, "SETCON_APPARCGEN", 20.0, Length),
    real(193, "SETCON_OFFSET", 0.0, Length),
    i16(194, "SETCON_GENBLK", 1),
    real(195, "SETCRO_ANGOLO", 180.0),
    real(196, "SETCRO_FRECCIA", 140.0, Length),
    real(197, "SETCRO_QUOTAZ", 200.0, Length),
    text(198, "SETBOT_LAYEREN", "3DVOLTE"),
    i16(199, "SETBOT_NUMSAMP", 12),
    text(200, "ULTIMO_FTABELLA", "RIEPILOGO"),
    i16(201, "PROGRESSIVANUM", 1),
    real(202, "SETSCA_MENOA", 0.0, Length),
    real(203, "SETSCA_MENOP", 0.0, Length),
    i16(204, "SETMODVISTA", 0),
    text(205, "SETSCA_LAYER2DCC", "2DSCALE"),
    i16(206, "SETCON_ASSEPVER", 0),
    i16(207, "SETSCA_INILPASSO", 0),
    real(208, "SETSCA_DIMLCER", 10.0, Length),
    text(209, "SETRING_LAYEREN", "3DLRINGHIERE"),
    text(210, "SETRING_NOMEBLK", ""),
    real(211, "SETRING_DISTINS", 20.0, Length),
    real(212, "SETRING_DIMINS", 5.0, Length),
    i16(213, "SETRING_SUQPAV", 0),
    i16(214, "OSDISABMURO", 1),
    i16(215, "OSINSAPERTURE", 1),
    i16(216, "SET_EDFINSQPAV", 1),
    i16(217, "TMUROAVAR", 0),
    i16(218, "SETTRA_NUMTRAV", 10),
    real(219, "SETTRA_DISTINI", 20.0, Length),
    real(220, "SETTRA_DISTFIN", 20.0, Length),
    i16(221, "SETTRA_RUOTARE", 0),
    text(222, "SETINFI_LAYLET", "3DFINESTRE"),
    real(223, "SETINFI_SPESS", 6.0, Length),
    real(224, "SETINFI_DISTF", 10.0, Length),
    i16(225, "SETINFI_DISTINT", 0),
    i16(226, "SETINFI_VISDIS", 1),
    real(227, "SETRECT_INCREMENT", 0.0),
    text(228, "SETINFI_LAYERNOSEZ", "2DFINESTRE_S"),
    text(229, "NOTUSED2_SETINFI", ""),
    text(230, "SETINFI_NOMEBLOCCO", "APERTURE"),
    text(231, "SETINFI_NOMEFILE", "NOME"),
    i16(232, "SETINFI_GENRAP2D", 1),
    i16(233, "SETINFI_SOGLIAINF", 1),
    i16(234, "SETINFI_APILL", 1),
    i16(235, "PROGRESSIVALET", 98),
    real(236, "SETMAGLIA_IOMAGLIA", 200.0, Length),
    real(237, "SETMAGLIA_IVMAGLIA", 200.0, Length),
    i16(238, "SETMAGLIA_NCMAGLIA", 8),
    i16(239, "SETMAGLIA_NRMAGLIA", 8),
    real(240, "SETMAGLIA_SPMAGLIA", 10.0, Length),
    i16(241, "SET_SSNOINFISSI", 0),
    real(242, "SET_COMP_SP_SI", 0.0),
    real(243, "SET_SCIVOLOQPRT", 0.0, Length),
    real(244, "SET_SCIVOLOQARR", 300.0, Length),
    i16(245, "SETMAGLIA_MAGLIACOL", 1),
    text(246, "SETMAGLIA_ETIPREFORI", ""),
    text(247, "SETMAGLIA_ETIPREFVER", ""),
    text(248, "SETMAGLIA_ETISTILE", "Standard"),
    i16(249, "SETMAGLIA_ETIINDORI", 65),
    i16(250, "SETMAGLIA_ETIINDVER", 49),
    real(251, "SETMAGLIA_ETIALTTXT", 5.0, Length),
    i16(252, "SETMAGLIA_ETIMSIN", 1),
    i16(253, "SETMAGLIA_ETIMDES", 0),
    i16(254, "SETMAGLIA_ETIMSOP", 0),
    i16(255, "SETMAGLIA_ETIMSOT", 1),
    real(256, "SET_DIMQPFISSO", 10.0, Length),
    real(257, "SET_DAPREFDISP12", 15.0, Length),
    i16(258, "SET_PARINIZIALEOBJ", 0),
    real(259, "SETPOVIMGDIST", 3000.0, Length),
    real(260, "SETPOVPIANOQZ", 0.0, Length),
    i16(261, "SET_PFISSOATTIVO", 10),
    i16(262, "SETOMBRE_COLOR", 1),
    i16(263, "SETOMBRE_GHATCH", 1),
    text(264, "SETOMBRE_MHATCH", "SOLID"),
    real(265, "SETOMBRE_FSHATCH", 1.0),
    real(266, "SETOMBRE_ANGHATCH", 0.0),
    point(267, "SETOMBRE_DIRLUCE", 0.7071067811865476, 0.7071067811865476, 0.7071067811865476),
    i16(268, "SETOMBRE_SFUMA", 0),
    i16(269, "SETOMBRE_SECONDOCOL", 7),
    i16(270, "DISEGNATRIANGOLI", 0),
    text(271, "SET_SCIVOLOLAY", "SCIVOLI"),
    i16(272, "SETSEZRIPULSEZ", 1),
    i16(273, "SETSEZTRATTSEZ", 1),
    real(274, "SETSEZSCALAHSEZ", 1.0, Length),
    real(275, "SETSEZANGHSEZ", 0.0),
    text(276, "SETSEZLAYERHSEZ", "EDFXSEZIONI_H"),
    text(277, "SETSEZMODHSEZ", "ANSI31"),
    real(278, "SETSPESSTERRENO", 300.0, Length),
    i16(279, "INS_APER_LIBERE", 0),
    i16(280, "INS_PREFISSOCOM", 1),
    text(281, "INS_PREFISSOVAPE", "A-"),
    text(282, "INS_PREFISSOVPOR", "P-"),
    text(283, "INS_PREFISSOVFIN", "F-"),
    real(284, "SETSCA_SCALEPP2DDES", 0.0, Length),
    real(285, "SETSCA_SCALEPP2DSIN", 0.0, Length),
    real(286, "SETSCA_SCALEPP2DDES2", 0.0, Length),
    real(287, "SETSCA_SCALEPP2DSIN2", 0.0, Length),
    real(288, "SETSCA_AINLSEZ", 0.17),
    i16(289, "SETINFI_AREAPOLIG", 1),
    real(290, "SFTMATSCALA", 0.5, Length),
    i16(291, "SETSEZAGGIUNGITRAT", 1),
    real(292, "SETSEZSPORGSPEZZATA", 50.0, Length),
    real(293, "SETTRA_RIENTRANZA", 0.0, Length),
    i16(294, "SETOPZPORTEALLEST", 0),
    i16(295, "SETOPZFINESALLINT", 0),
    i16(296, "SETOPZM3DAUTO", 1),
    i16(297, "SETOPZRUOTAETI", 1),
    real(298, "CSPESS_SIMIL", 10.0, Length),
    real(299, "CQUOTAZ_SIMIL", 0.0, Length),
    text(300, "CLAYER_SIMIL", "3DMPIEDI"),
    i16(301, "CSPIGINV_SIMIL", 1),
    i16(302, "CEXECHATCH_SIMIL", 0),
    text(303, "CNOMEHATCH_SIMIL", "AR-HBONE"),
    i16(304, "CLINKQP_SIMIL", 0),
    i16(305, "CRAPP2D_SIMIL", 0),
    real(306, "CANGTOT_SIMIL", 0.0),
    real(307, "CFATSCALA_SIMIL", 0.1, Length),
    i16(308, "SET_SSMANOPZAPER", 0),
    text(309, "SET_SSHATPATTERN", "ANSI31"),
    real(310, "SET_SSHATCHSCALA", 5.0),
    i16(311, "SET_SSEXECTRATT", 0),
    i16(312, "SETVRML_LOSS", 0),
    text(313, "SETQUORVO_PREZZ", ""),
    i16(314, "SET_TRASCURALFQI", 0),
    i16(315, "SETPOVEDFIMG", 0),
    i16(316, "SETPOVPIANOORI", 0),
    i16(317, "SETPOVSFERACEL", 0),
    text(318, "SETPOVFILEIMG", ""),
    text(319, "SETCURSTILEQE", ""),
    text(320, "SETCURSTILEQP", ""),
    real(321, "SETLASTSPESSRECT", 30.0, Length),
    i16(322, "SETORIGIN_APERQU", 10),
    real(323, "SETSEZAPPROXCURVI", 40.0, Length),
    text(324, "SETDOCFAMODEL", "A4_200"),
    text(325, "SETDOCFALAYER", "0"),
    i16(326, "SETDOCFANOLAYER", 1),
    text(327, "SETTEG3D_NBLOCCOT", ""),
    text(328, "SETTEG3D_NBLOCCOC", ""),
    real(329, "SETTEG3D_DPOSHORI", 23.0, Length),
    real(330, "SETTEG3D_DPOSVER", 37.0, Length),
    real(331, "SETTEG3D_DPOSCOLMI", 38.0, Length),
    real(332, "SETTEG3D_DISTLINCOL", 15.0, Length),
    i16(333, "SETDOCFAGRAPORTE", 1),
    i16(334, "SETDOCFANOMEZZERIA", 0),
    text(335, "SETDOCFADESCPIANO", "Piano primo"),
    real(336, "SETDOCFAALTPIANO", 0.0, Length),
    real(337, "SETDOCFAATESTOMURI", 0.04),
    real(338, "SETDOCFAATESTOINSCA", 0.02),
    i16(339, "SET_SCIVOLOSUDD", 8),
    i16(340, "SET_SCIVOLO2DRAP", 1),
    real(341, "SETANGPORTE2D", 90.0),
    text(342, "MODHATCHPILASTRI", "AR-CONC"),
    real(343, "SETTRA_INTERSPAZIO", 1.0, Length),
    real(344, "SETTRA_INTERASSE", 100.0, Length),
    i16(345, "SETTRA_TAVOLATO", 0),
    i16(346, "SETTRA_NPREFISSATO", 1),
    i16(347, "SETTRA_IGNORAST3D", 1),
    i16(348, "SETTRA_GENRAP2D", 0),
    real(349, "SETFSPESTELFIS", 5.5, Length),
    real(350, "SETFSPESTELMOB", 6.0, Length),
    real(351, "SETFLARGTELMOB", 5.0, Length),
    real(352, "SETFALTTELSUP", 4.0, Length),
    real(353, "SETFALTTELINF", 5.0, Length),
    real(354, "SETPOSRELFISSOMOB", 0.7),
    real(355, "SETPFSPESTELFIS", 6.0, Length),
    real(356, "SETPFSPESTELMOB", 6.0, Length),
    real(357, "SETPFLARGTELMOB", 5.5, Length),
    real(358, "SETPFALTTELSUP", 4.0),
    real(359, "SETPFALTTELMED", 8.0, Length),
    real(360, "SETPFALTTELINF", 15.0, Length),
    real(361, "SETPOSRELFIXMOBP", 0.7),
    real(362, "SETOP_DISTCOPF", 2.5),
    real(363, "SETOP_LARGCOPF", 6.0),
    real(364, "SETOP_PSPESSMONT", 5.0),
    real(365, "SETOP_PLARGBATT", 1.5),
    real(366, "SETOP_SPESSANTA", 4.0),
    i16(367, "SETOP_INGFINES", 1),
    i16(368, "SETCOM_LUCENETTA", 0),
    real(369, "SETCON_APPARCPROF", 4.0, Length),
    i16(370, "SETCON_ASSOCIAQPAV", 0),
    i16(371, "SETCON_GENCHIUSURA", 1),
    i16(372, "SETPAR_COLINDEX", 1),
};

// Lookups use kItems[i] and do not search for the index field, so a row out of place would give
// one item the name and default of another. New rows belong at the end: inserting one in the
// middle renumbers all that follow, while scaleItemsMissingFromOlderFile takes a count of items
// read as the first missing index.
constexpr bool rowsInIndexOrder()
{
    for (int i = 0; i < static_cast<int>(std::size(kItems)); ++i)
        if (kItems[i].index != i) return false;
    return true;
}

// A name may have at most kSetupItemNameSlot - 1 characters, which leaves room for the terminating
// zero in its slot. Empty names are refused too, and findSetupItemIndex relies on that to answer
// -1 for an empty search.
constexpr bool namesFitTheirSlots()
{
    for (const SetupItemDef& d : kItems) {
        int n = 0;
        while (d.name[n] != '\0') ++n;
        if (n == 0 || n >= kSetupItemNameSlot) return false;
    }
    return true;
}

// The loops here run to kSetupItemCount and not to the size of the array, so a missing row would
// be read past the end and an extra one would be ignored. Adding an item means changing the
// constant together with the table.
static_assert(std::size(kItems) == kSetupItemCount);
static_assert(rowsInIndexOrder());
static_assert(namesFitTheirSlots());

// The braces zero every slot, and just the characters of the names are copied over that. The
// terminators and the padding therefore come from the initialisation, not from the loop.
constexpr SetupItemNameSlots makeNameSlots()
{
    SetupItemNameSlots slots{};
    for (int i = 0; i < kSetupItemCount; ++i)
        for (int c = 0; kItems[i].name[c] != '\0'; ++c) slots[i][c] = kItems[i].name[c];
    return slots;
}

// Real items that scaleItemsMissingFromOlderFile must not multiply by the unit factor. The list
// stands apart from the unit rules: item 290 has the rule Length, so applyUnitChange converts it,
// yet it is kept here. When adding a real item, decide on both its rule and its place in this
// list.
constexpr int16_t kKeptUnscaled[] = {195, 288, 290, 337, 338, 341, 354, 361};

// Works on ASCII letters whatever the locale, so the sorted order cannot shift with the user's
// language settings. Other bytes pass through unchanged.
char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Orders names without regard to (ASCII) case; the table's names are all upper-case.
int compareNoCase(std::string_view a, std::string_view b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Compared as unsigned so that bytes above 127 sort after ASCII on platforms where char is
        // signed as well. Folding to upper case also fixes the place of the underscore, which
        // comes after 'Z' but before 'a'; sort and search must fold the same way.
        unsigned char ca = static_cast<unsigned char>(upperAscii(a[i]));
        unsigned char cb = static_cast<unsigned char>(upperAscii(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // When one name is the start of the other, the shorter comes first, so "SETCON" sorts before
    // "SETCON_OFFSET". Zero means equal length and equal letters, never a mere prefix match.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Indices sorted by name, built once, for lookups by binary search.
const std::array<int16_t, kSetupItemCount>& indicesByName()
{
    // Built on the first call, and the language guarantees that this happens once even when
    // threads arrive together. The array holds indices, so the table keeps its index order. Names
    // must differ by more than case, since a lookup returns just the first of several equal ones.
    static const std::array<int16_t, kSetupItemCount> sorted = [] {
        std::array<int16_t, kSetupItemCount> a{};
        for (int i = 0; i < kSetupItemCount; ++i) a[i] = static_cast<int16_t>(i);
        std::sort(a.begin(), a.end(),
                  [](int16_t x, int16_t y) { return compareNoCase(kItems[x].name, kItems[y].name) < 0; });
        return a;
    }();
    return sorted;
}

bool isKeptUnscaled(int index)
{
    return std::find(std::begin(kKeptUnscaled), std::end(kKeptUnscaled), index) != std::end(kKeptUnscaled);
}

// Guards the divisions and the logarithm below: NaN, both infinities, zero and negative numbers
// all give false.
bool positiveFinite(double v) { return std::isfinite(v) && v > 0.0; }

// Reads a decimal integer the way "%d" does: leading white space, an optional sign, digits;
// anything may follow.
bool readDecimalInt(std::string_view s, long long& out)
{
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
    bool negative = false;
    // The sign is consumed here because from_chars does not accept a leading plus.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    // from_chars would itself accept a minus, so without this digit test "+-5" or "--5" would pass
    // as a number.
    if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
    long long v = 0;
    auto [end, ec] = std::from_chars(s.data() + i, s.data() + s.size(), v);
    // A number too large for long long ends here as a failure and leaves out untouched. Text after
    // the digits is no error, so "12abc" gives 12.
    if (ec != std::errc() || end == s.data() + i) return false;
    out = negative ? -v : v;
    return true;
}

} // namespace

// constinit makes the compiler refuse any start-up code for this table, so initialisers of static
// objects in other source files can already read it.
constinit const SetupItemNameSlots setupItemNameTable = makeNameSlots();

std::span<const SetupItemDef, kSetupItemCount> setupItemTable()
{
    return std::span<const SetupItemDef, kSetupItemCount>(kItems);
}

// The pointer refers to a string literal and stays valid for the whole run; the caller must not
// free it. An index outside the table gives nullptr, so test the result before using it as a
// string.
const char* setupItemName(int index)
{
    if (index < 0 || index >= kSetupItemCount) return nullptr;
    return kItems[index].name;
}

// Case does not matter: "sqpav" finds item 0. An unknown name gives -1, which has to be tested
// before the result serves as an index.
int findSetupItemIndex(std::string_view name)
{
    const auto& sorted = indicesByName();
    auto it = std::lower_bound(sorted.begin(), sorted.end(), name,
                               [](int16_t i, std::string_view n) { return compareNoCase(kItems[i].name, n) < 0; });
    // lower_bound returns the first name not less than the one sought, which for an unknown name
    // is simply its neighbour, or the end. Both cases have to be ruled out before the index counts
    // as a match.
    if (it == sorted.end() || compareNoCase(kItems[*it].name, name) != 0) return -1;
    return *it;
}

// Overwrites all items, types included, so it must run before values are read from a file and not
// after. The defaults are those for a unit factor of 1.0 and are not scaled here.
void fillSetupDefaults(std::span<SetupItem, kSetupItemCount> items)
{
    for (int i = 0; i < kSetupItemCount; ++i) {
        const SetupItemDef& d = kItems[i];
        SetupItem& item = items[i];
        switch (d.typeCode) {
        case kSetupText:
            item.setText(d.textDefault);
            break;
        case kSetupPoint:
            item.setPoint(d.pointDefault);
            break;
        case kSetupReal:
            item.setReal(d.realDefault);
            break;
        // Takes the short items, the one type in the table that has no case of its own. A row of a
        // new type would land here and become a short unless it gets its own case.
        default:
            item.setShort(d.shortDefault);
            break;
        }
    }
}

std::span<const int16_t> setupItemsKeptUnscaled() { return kKeptUnscaled; }

// Items from itemsRead on still hold table defaults, which are meant for a unit factor of 1.0, and
// are brought to the factor in the array. With 369 items read and a factor of 0.01, item 369 goes
// from 4.0 to 0.04, and the short items 370 to 372 stay. A second call would scale the same items
// again, so call it once per load.
void scaleItemsMissingFromOlderFile(std::span<SetupItem, kSetupItemCount> items, int itemsRead)
{
    // A negative count is treated as nothing read; a count that covers the whole table leaves
    // nothing to do.
    int first = std::max(itemsRead, 0);
    if (first >= kSetupItemCount) return;
    const SetupItem& unit = items[kSetupSFTMTCM];
    // A damaged unit factor would scale every length to zero or infinity: keep the defaults.
    if (unit.typeCode() != kSetupReal || !positiveFinite(unit.real())) return;
    const double f = unit.real();
    for (int i = first; i < kSetupItemCount; ++i) {
        SetupItem& item = items[i];
        // The test is on the type and not on the unit rule, so a real item without a rule is
        // multiplied too unless kKeptUnscaled lists it. The factor itself is skipped, since
        // multiplying it would square it.
        if (item.typeCode() != kSetupReal || i == kSetupSFTMTCM || isKeptUnscaled(i)) continue;
        // Metres per unit goes the other way: scaling it would be off by f squared.
        if (i == kSetupSRAPPORTO_UM)
            item.setReal(setupUnitRatio(f));
        else
            item.setReal(item.real() * f);
    }
}

// A factor of 1.0 gives 0.01 and a factor of 0.01 gives 1.0. The argument must not be zero; both
// callers in this file check that first.
double setupUnitRatio(double unitFactor) { return 0.01 / unitFactor; }

// Gives the number of whole powers of ten by which the unit factor lies below 1. The cast drops
// the fraction, so 0.05, whose negative logarithm is about 1.3, gives 1. Factors of 1 and above
// give 0.
int setupUnitDecimals(double unitFactor)
{
    if (!positiveFinite(unitFactor)) return 0;
    // A hair of slack so that 0.01 or 0.001, not exact in binary, give 2 or 3.
    double d = -std::log10(unitFactor) + 1e-9;
    return d > 0.0 ? static_cast<int>(d) : 0;
}

double scaleUnitValue(double value, double ratio)
{
    // Kept to 15 significant digits, so that converting there and back gives every value that
    // was entered exactly again, not a neighbour of it.
    double scaled = value * ratio;
    // Zero and non-finite results have no digits to round and are returned as they are.
    if (!std::isfinite(scaled) || scaled == 0.0) return scaled;
    char buf[64];
    // As an example, 3 * 0.1 is 0.30000000000000004 in binary floating point; 15 digits write it
    // as 0.3, and reading that back gives the double nearest to 0.3.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, scaled, std::chars_format::general, 15);
    if (ec != std::errc()) return scaled;
    // Preset because from_chars leaves its output alone on failure. That can happen next to the
    // largest double, where rounding up to 15 digits passes the range; the unrounded product is
    // then returned.
    double rounded = scaled;
    std::from_chars(buf, end, rounded);
    return rounded;
}

// Converts all items with a unit rule from the factor stored in the array to newFactor and returns
// the ratio new to old, or nullopt with nothing changed. Going from 1.0 to 0.01 gives a ratio of
// 0.01: a length of 25 becomes 0.25, an area of 10000 becomes 1, the unit ratio goes from 0.01 to
// 1 and the decimals become 2.
std::optional<double> applyUnitChange(std::span<SetupItem, kSetupItemCount> items, double newFactor, double tolerance)
{
    // The negated comparison also refuses a NaN tolerance. The test against zero is still needed
    // for a tolerance of zero or less.
    if (!std::isfinite(newFactor) || !(newFactor >= tolerance) || newFactor <= 0.0) return std::nullopt;
    const SetupItem& unit = items[kSetupSFTMTCM];
    if (unit.typeCode() != kSetupReal || !positiveFinite(unit.real())) return std::nullopt;
    // Must be worked out before the loop: unit refers to an element of items, and the UnitFactor
    // case overwrites it while later items still need the old-to-new ratio.
    const double r = newFactor / unit.real();
    const int decimals = setupUnitDecimals(newFactor);
    for (int i = 0; i < kSetupItemCount; ++i) {
        const SetupItemDef& d = kItems[i];
        SetupItem& item = items[i];
        // An item whose type a damaged file changed is left alone.
        if (d.unitRule == None || item.typeCode() != d.typeCode) continue;
        switch (d.unitRule) {
        case Length:
            item.setReal(scaleUnitValue(item.real(), r));
            break;
        case Area:
            // Areas grow with the square of the length ratio, so a ratio of 0.1 multiplies them by
            // 0.01.
            item.setReal(scaleUnitValue(item.real(), r * r));
            break;
        case UnitRatio:
            // Set afresh from the new factor, not multiplied, so repeated unit changes cannot
            // build up rounding errors. The previous value, even one entered by hand, is lost; the
            // same goes for the Decimals items.
            item.setReal(setupUnitRatio(newFactor));
            break;
        case UnitFactor:
            item.setReal(newFactor);
            break;
        case Decimals:
            item.setShort(static_cast<int16_t>(decimals));
            break;
        case None:
            break;
        }
    }
    return r;
}

// Maps the names "10001" to "10006" to the bits 1 to 6, and everything else to 0, which
// calcIntSezBit and calcIntSezWithBit treat as no bit. Since text after the digits is ignored,
// "10003 x" gives 3.
int calcIntSezPseudoBit(std::string_view name)
{
    long long n = 0;
    if (!readDecimalInt(name, n) || n < 10001 || n > 10006) return 0;
    return static_cast<int>(n - 10000);
}

// Returns the bit as 0 or 1. With item3 at 10, binary 1010, bits 1 and 3 give 1 and bit 2 gives 0.
// Bit 0 is not reachable here and gives 0 like any number outside 1 to 6.
int calcIntSezBit(int item3, int bit)
{
    if (bit < 1 || bit > 6) return 0;
    return (item3 >> bit) & 1;
}

int16_t calcIntSezWithBit(int item3, int bit, int value)
{
    // Keeps bits 0 to 6 and drops the rest, even when the bit number is invalid and nothing else
    // changes. Bit 0 is carried over untouched. From 5, setting bit 1 gives 7 and clearing bit 2
    // gives 1. The result is at most 127, so the cast to int16_t loses nothing.
    int v = item3 & 0x7F;
    if (bit >= 1 && bit <= 6) {
        if (value > 0)
            v |= 1 << bit;
        else
            v &= ~(1 << bit);
    }
    return static_cast<int16_t>(v);
}
