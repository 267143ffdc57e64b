import * as ToggleGroup from '@radix-ui/react-toggle-group';

// A row of segments of which one is chosen: a radio group on Radix UI's toggle group (Tab reaches the
// chosen segment, the arrow keys move between them). The chosen segment is filled with the primary
// text colour (as the active category chip), so it stands out from the others in both themes.
interface Segment<T extends string> {
  value: T;
  label: string;
}

interface SegmentedSwitchProps<T extends string> {
  label: string; // the group's accessible name
  segments: readonly Segment<T>[];
  value: T;
  onChange: (value: T) => void;
  textSize: string; // a text size class of the segments' labels
}

export function SegmentedSwitch<T extends string>({ label, segments, value, onChange, textSize }: SegmentedSwitchProps<T>) {
  return (
    <ToggleGroup.Root
      type="single"
      aria-label={label}
      value={value}
      // A click on the chosen segment would choose nothing: the choice stays.
      onValueChange={(next) => next && onChange(next as T)}
      className="grid gap-1 rounded-lg border border-cyber-border bg-cyber-input p-1"
      style={{ gridTemplateColumns: `repeat(${segments.length}, minmax(0, 1fr))` }}
    >
      {segments.map((segment) => (
        <ToggleGroup.Item
          key={segment.value}
          value={segment.value}
          className={`rounded-md py-1.5 ${textSize} transition-colors data-[state=on]:bg-cyber-text data-[state=on]:font-semibold data-[state=on]:text-cyber-bg data-[state=off]:text-cyber-text-secondary data-[state=off]:hover:bg-cyber-elevated data-[state=off]:hover:text-cyber-text`}
        >
          {segment.label}
        </ToggleGroup.Item>
      ))}
    </ToggleGroup.Root>
  );
}
