// An article status as a coloured pill; the class carries the status ("status-im-bestand").

export function statusClass(status: string): string {
  return `status-${status.toLowerCase().replace(/ /g, "-")}`;
}

export function StatusPill({ status }: { status: string }) {
  return <span className={`status-pill ${statusClass(status)}`}>{status}</span>;
}
