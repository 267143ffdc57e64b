// A row of segments of which one is chosen. The chosen segment is filled with the primary text
// colour (as the active category chip), so it stands out from the others in both themes.
interface Segment<T extends string> {
  value: T;
  label: string;
}

interface SegmentedSwitchProps<T extends string> {
  segments: readonly Segment<T>[];
  value: T;
  onChange: (value: T) => void;
  textSize: string; // a text size class of the segments' labels
}

export function SegmentedSwitch<T extends string>({ segments, value, onChange, textSize }: SegmentedSwitchProps<T>) {
  return (
    <div
      className="grid gap-1 rounded-lg border border-cyber-border bg-cyber-input p-1"
      style={{ gridTemplateColumns: `repeat(${segments.length}, minmax(0, 1fr))` }}
    >
      {segments.map((segment) => {
        const chosen = segment.value === value;
        return (
          <button
            key={segment.value}
            type="button"
            aria-pressed={chosen}
            onClick={() => onChange(segment.value)}
            className={`rounded-md py-1.5 ${textSize} transition-colors ${
              chosen
                ? 'bg-cyber-text font-semibold text-cyber-bg'
                : 'text-cyber-text-secondary hover:bg-cyber-elevated hover:text-cyber-text'
            }`}
          >
            {segment.label}
          </button>
        );
      })}
    </div>
  );
}
