// The lines' colours. Nine that readers with red-green colour blindness (deuteranopia,
// protanopia) can still tell apart: Okabe and Ito's eight, with their yellow last as it is
// the faintest on white, and a wine red. Cylinder n has colour n in every chart.
const PagePalette = (() => {
  'use strict';
  const PALETTE = [
    '#0072B2',  // blue
    '#E69F00',  // orange
    '#009E73',  // bluish green
    '#CC79A7',  // reddish purple
    '#D55E00',  // vermillion
    '#56B4E9',  // sky blue
    '#000000',  // black
    '#882255',  // wine
    '#F0E442',  // yellow
  ];
  const [BLUE, ORANGE, GREEN, PURPLE, VERMILLION, SKY, BLACK, WINE] = PALETTE;

  // The other quantities: [left engine (or the only one), right engine]. The left engine
  // takes warm hues and the right cool ones, so that no chart holds one colour twice.
  const QUANTITY_COLOURS = {
    T1: [VERMILLION, BLUE], T2: [ORANGE, SKY],
    OIL: [VERMILLION, BLUE], CDT: [ORANGE, SKY], IAT: [WINE, GREEN], OAT: [BLACK, BLACK],
    FF: [VERMILLION, BLUE], USD: [ORANGE, SKY],
    RPM: [BLUE, BLUE], MAP: [ORANGE, ORANGE], HP: [GREEN, GREEN], BAT: [BLUE, BLUE],
    DIF: [VERMILLION, BLUE], CLD: [ORANGE, SKY], SPREAD: [VERMILLION, BLUE],
  };

  // The colour of a column of base name `base` ("E3", "OIL") of engine "L", "R" or "".
  function colourOf(base, engine = '') {
    const cylinder = /^[EC]([1-9])$/.exec(base);
    if (cylinder) return PALETTE[Number(cylinder[1]) - 1];
    const pair = QUANTITY_COLOURS[base];
    if (!pair) return BLACK;
    return engine === 'R' ? pair[1] : pair[0];
  }

  return {PALETTE, QUANTITY_COLOURS, colourOf};
})();
if (typeof module === 'object') module.exports = PagePalette;
