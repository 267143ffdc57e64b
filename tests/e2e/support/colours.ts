// Contrast from the browser's computed colours: the text colour of an element against the colour
// actually painted behind it (its own background and its ancestors', blended by their alpha).
import type { Locator } from 'playwright-core';

type Rgba = [number, number, number, number];

export interface Painted {
  text: Rgba;
  background: Rgba; // opaque
}

/** The element's text colour and the opaque background it is painted on. */
export function paintedColours(element: Locator): Promise<Painted> {
  return element.evaluate((el) => {
    const parse = (css: string): [number, number, number, number] => {
      const m = css.match(/rgba?\(([^)]+)\)/);
      if (!m) return [0, 0, 0, 0];
      const parts = m[1]!.split(/[\s,/]+/).filter(Boolean).map(Number);
      return [parts[0] ?? 0, parts[1] ?? 0, parts[2] ?? 0, parts[3] ?? 1];
    };
    // Backgrounds from the element up to the root, blended front to back over an opaque base.
    const layers: [number, number, number, number][] = [];
    for (let node: Element | null = el; node; node = node.parentElement) {
      const colour = parse(getComputedStyle(node).backgroundColor);
      if (colour[3] > 0) layers.push(colour);
      if (colour[3] >= 1) break;
    }
    let base: [number, number, number, number] = [255, 255, 255, 1];
    if (layers.length > 0 && layers[layers.length - 1]![3] >= 1) base = layers.pop()!;
    for (const [r, g, b, a] of layers.reverse()) {
      base = [r * a + base[0] * (1 - a), g * a + base[1] * (1 - a), b * a + base[2] * (1 - a), 1];
    }
    const text = parse(getComputedStyle(el).color);
    return { text, background: base };
  });
}

function luminance([r, g, b]: Rgba): number {
  const channel = (c: number) => {
    const s = c / 255;
    return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}

/** The WCAG contrast ratio of two colours; a translucent first colour is blended over the second. */
export function contrast(front: Rgba, back: Rgba): number {
  const a = front[3];
  const blended: Rgba = [0, 1, 2].map((i) => front[i]! * a + back[i]! * (1 - a)) as unknown as Rgba;
  const [hi, lo] = [luminance(blended), luminance(back)].sort((x, y) => y - x) as [number, number];
  return (hi + 0.05) / (lo + 0.05);
}

/** The contrast of an element's text against what is painted behind it. */
export async function textContrast(element: Locator): Promise<number> {
  const { text, background } = await paintedColours(element);
  return contrast(text, background);
}
