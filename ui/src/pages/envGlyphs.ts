export interface EnvGlyph {
  colour: string;
  glyph: string;
}

const envGlyphs = new Map<string, EnvGlyph>([
  ['node', { colour: '#2E7D32', glyph: 'N' }],
  ['python', { colour: '#3776AB', glyph: 'Py' }],
  ['go', { colour: '#00789C', glyph: 'Go' }],
  ['rust', { colour: '#B7531F', glyph: 'R' }],
  ['winget', { colour: '#4C5563', glyph: 'W' }],
]);

/** Tile colour and letters for an environment; unknown ids get grey and the name's first character. */
export function envGlyph(id: string, name: string): EnvGlyph {
  return envGlyphs.get(id) ?? { colour: '#6B7280', glyph: Array.from(name)[0] ?? '' };
}
