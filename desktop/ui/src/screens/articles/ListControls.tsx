// The controls above the article table: the search box with its hit count, the five filter and
// sort selects, and the row of saved views. The values are the visible option texts; a value
// outside a select's options is shown as an option of its own, so the select names what filters.

import { useRef } from "react";
import { Plus, Search, X } from "lucide-react";
import type { SavedView } from "../../types";
import {
  ALL_CATEGORIES,
  ALL_PLATFORMS,
  periodOptions,
  sortOptions,
  statusOptions,
  type ListQuery,
} from "./articleList";
import { withStoredOption } from "../../lib/options";
import { moveFocus } from "../../lib/focus";

interface ListControlsProps {
  value: ListQuery;
  onChange: (next: ListQuery) => void;
  hitCount: number;
  platforms: readonly string[];
  categories: readonly string[];
  views: readonly SavedView[];
  busy: boolean;
  onApplyView: (view: SavedView) => void;
  onDeleteView: (view: SavedView) => void;
  onOpenSaveView: () => void;
}

export function ListControls(props: ListControlsProps) {
  const { value, onChange } = props;
  const searchRef = useRef<HTMLInputElement>(null);
  const set = (member: keyof ListQuery) => (text: string) => onChange({ ...value, [member]: text });

  return (
    <>
      <div className="table-toolbar">
        <div className="search-box">
          <Search size={16} aria-hidden="true" />
          <input
            ref={searchRef}
            type="search"
            aria-label="Artikel suchen"
            placeholder="Artikel, SKU oder Notiz suchen"
            value={value.query}
            onChange={(event) => set("query")(event.target.value)}
          />
          {value.query !== "" && (
            <button
              type="button"
              className="icon-button"
              aria-label="Suche löschen"
              onClick={() => {
                set("query")("");
                moveFocus(searchRef.current);
              }}
            >
              <X size={15} aria-hidden="true" />
            </button>
          )}
        </div>
        <span className="result-count">{props.hitCount} Treffer</span>
      </div>

      <div className="filter-row">
        <FilterSelect label="Status" value={value.status} options={statusOptions} onChange={set("status")} />
        <FilterSelect
          label="Plattform"
          value={value.platform}
          options={[ALL_PLATFORMS, ...props.platforms]}
          onChange={set("platform")}
        />
        <FilterSelect
          label="Kategorie"
          value={value.category}
          options={[ALL_CATEGORIES, ...props.categories]}
          onChange={set("category")}
        />
        <FilterSelect label="Zeitraum" value={value.period} options={periodOptions} onChange={set("period")} />
        <FilterSelect label="Sortieren" value={value.sort} options={sortOptions} onChange={set("sort")} />
      </div>

      <div className="saved-views">
        <span className="saved-views-label">Gespeicherte Ansichten</span>
        {props.views.map((view) => (
          <div key={view.id} className="saved-view">
            <button type="button" className="saved-view-apply" onClick={() => props.onApplyView(view)}>
              {view.name}
            </button>
            <button
              type="button"
              className="icon-button"
              aria-label={`Ansicht ${view.name} löschen`}
              disabled={props.busy}
              onClick={() => props.onDeleteView(view)}
            >
              <X size={13} aria-hidden="true" />
            </button>
          </div>
        ))}
        <button type="button" className="text-button" onClick={props.onOpenSaveView}>
          <Plus size={14} aria-hidden="true" /> Ansicht speichern
        </button>
      </div>
    </>
  );
}

interface FilterSelectProps {
  label: string;
  value: string;
  options: readonly string[];
  onChange: (text: string) => void;
}

function FilterSelect({ label, value, options, onChange }: FilterSelectProps) {
  return (
    <label className="filter-field">
      <span className="filter-label">{label}</span>
      <select value={value} onChange={(event) => onChange(event.target.value)}>
        {/* A saved view may name a platform or category that no article has any more. */}
        {withStoredOption(options, value).map((option, index) => (
          <option key={`${index}:${option}`} value={option}>
            {option}
          </option>
        ))}
      </select>
    </label>
  );
}
